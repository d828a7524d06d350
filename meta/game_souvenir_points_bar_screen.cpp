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
    shown_ = true;
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->ShowParts();
        gameSouvenirPointsBarUI_->Enable();
    }
}

void GameSouvenirPointsBarView::Hide() {
    shown_ = false;
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->Disable();
    }
}

void GameSouvenirPointsBarView::OnEnter() {
    Show();
}

void GameSouvenirPointsBarView::OnEnabled() {
    // Back on top of the table's stack: a bar still shown keeps its fill.
    if (!shown_) {
        Show();
    }
}

void GameSouvenirPointsBarView::OnDisabled() {
    // The HUD and the boards stack above the bar while a game lasts; it stays
    // on the table under them and goes only when the game does.
}

void GameSouvenirPointsBarView::OnExit() {
    Hide();
}

void GameSouvenirPointsBarState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<GameSouvenirPointsBarView>(view_, nullptr);
}

}  // namespace hearts
