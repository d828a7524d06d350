#include "meta/game_souvenir_points_bar_screen.h"

#include "meta/souvenir_points_bar.h"

namespace hearts {

void GameSouvenirPointsBarView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("gameSouvenirPointsBarUI", gameSouvenirPointsBarUI_);
}

std::vector<std::string> GameSouvenirPointsBarView::MissingReferences() const {
    if (gameSouvenirPointsBarUI_ == nullptr) {
        return {"gameSouvenirPointsBarUI"};
    }
    std::vector<std::string> missing;
    for (const auto& m : gameSouvenirPointsBarUI_->MissingReferences()) {
        missing.push_back("gameSouvenirPointsBarUI." + m);
    }
    return missing;
}

void GameSouvenirPointsBarView::Show() {
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->ShowParts();
        gameSouvenirPointsBarUI_->Enable();
    }
}

void GameSouvenirPointsBarView::Hide() {
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->Disable();
    }
}

void GameSouvenirPointsBarView::OnEnter() {
    Show();
}

void GameSouvenirPointsBarView::OnEnabled() {
    Show();
}

void GameSouvenirPointsBarView::OnDisabled() {
    Hide();
}

void GameSouvenirPointsBarView::OnExit() {
    Hide();
}

void GameSouvenirPointsBarState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<GameSouvenirPointsBarView>(view_, nullptr);
}

}  // namespace hearts
