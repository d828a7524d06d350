/*
 * Carries one impression's revenue record from the ad SDK's report to the code that logs it. The
 * caller fills an ImpressionData and moves it into an ImpressionTrackedEvent, which offers no way
 * to change it afterwards and answers from that private record.
 */
#pragma once
// One ad impression's revenue data, as the ad SDK reports it, for analytics.
#include <optional>
#include <stdexcept>
#include <string>

#include "services/vantree_common.h"

namespace hearts {

struct ImpressionData {
    std::string adUnitId;
    std::string adUnitFormat;  // "Fullscreen", "Rewarded Video", "Banner"
    std::string currency = "USD";
    std::string networkName;
    std::string precision;  // "publisher_defined", "exact", "estimated", "undisclosed"
    std::optional<double> publisherRevenue;

    // A missing revenue is written as null, so the key stays present and the reader can tell no
    // amount from an amount of 0.
    vantree::Json ToJson() const {
        return vantree::Json{
            {"adUnitId", adUnitId},
            {"adUnitFormat", adUnitFormat},
            {"currency", currency},
            {"networkName", networkName},
            {"precision", precision},
            {"publisherRevenue",
             publisherRevenue ? vantree::Json(*publisherRevenue) : vantree::Json(nullptr)}};
    }
};

class ImpressionTrackedEvent {
public:
    explicit ImpressionTrackedEvent(ImpressionData data) : data_(std::move(data)) {}
    // Throws std::logic_error when the record carries no revenue.
    double Revenue() const {
        if (!data_.publisherRevenue) {
            throw std::logic_error("the impression carries no revenue");
        }
        return *data_.publisherRevenue;
    }
    // Stricter than the check in Revenue(): a record with precision "undisclosed" and revenue 0.01
    // is not valid here, though Revenue() still returns 0.01.
    bool IsRevenueValid() const {
        return data_.precision != "undisclosed" && data_.publisherRevenue.has_value();
    }
    const std::string& Format() const { return data_.adUnitFormat; }
    const std::string& Currency() const { return data_.currency; }
    const std::string& Network() const { return data_.networkName; }
    const std::string& Precision() const { return data_.precision; }
    // The three format tests compare exact, case-sensitive text, so "fullscreen" matches none of
    // them.
    bool IsInterstitial() const { return Format() == "Fullscreen"; }
    bool IsRewardedVideo() const { return Format() == "Rewarded Video"; }
    bool IsBanner() const { return Format() == "Banner"; }
    std::string RawData() const { return data_.ToJson().dump(); }

private:
    ImpressionData data_;
};

}  // namespace hearts
