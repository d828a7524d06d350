#pragma once
// The souvenir points bar over the table: its own view, shown while the
// table's machine runs, so that any in-game screen can sit beside it.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"

namespace hearts {

class SouvenirPointsBar;

class GameSouvenirPointsBarView : public UIView {
public:
    void OnEnter() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnExit() override;

    SouvenirPointsBar* PointsBar() const { return gameSouvenirPointsBarUI_; }
    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void Show();
    void Hide();

    SouvenirPointsBar* gameSouvenirPointsBarUI_ = nullptr;
    bool shown_ = false;
};

class GameSouvenirPointsBarState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::GameSouvenirPointsBarView;
    }
    void LoadCanvasView(bool loadChildren) override;
    GameSouvenirPointsBarView* View() const { return view_; }

private:
    GameSouvenirPointsBarView* view_ = nullptr;
};

}  // namespace hearts
