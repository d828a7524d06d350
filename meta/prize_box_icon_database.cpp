/*
 * Finds a box type's picture by parsing each row's type name until one matches.
 */
#include "meta/prize_box_icon_database.h"

#include <stdexcept>

#include "foundation/debug_logger.h"

namespace hearts {

std::string PrizeBoxIconDatabase::GetPrizeBoxIcon(ePrizeBoxType type) const {
    for (const auto& row : iconAssets) {
        const auto parsed = ParsePrizeBoxType(row.prizeBoxType);
        if (!parsed) {
            // Rows are parsed in order, so a bad name after the match goes unnoticed.
            throw std::invalid_argument("Not a prize box type: " + row.prizeBoxType);
        }
        if (*parsed == type) {
            return row.sprite;
        }
    }
    DebugLogger::LogWarning("Missing store icon for: " + ToString(type));
    return {};
}

}  // namespace hearts
