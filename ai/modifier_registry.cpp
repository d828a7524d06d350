/*
 * Ties string tags to concrete scorer types, so that data read as JSON can select which class
 * stands behind an AIStrategyModifier. A small template fixes the base class, and one function
 * then makes an explicit call per scorer. No scoring happens here and no state is kept in this
 * code; the pairs are handed straight to the JSON layer.
 */
#include "ai/modifier_registry.h"

#include "ai/modifiers_cards.h"
#include "ai/modifiers_trick.h"
#include "ai/strategy_modifier.h"
#include "platform/io/json.h"

namespace hearts {

namespace {

// The tag is passed by hand because C++ has no portable way to get a class name as text. The
// compiler cannot check it against Scorer, so a misspelt tag still builds and matches nothing in
// the data.
template <class Scorer>
void Register(const char* name) {
    platform::json::RegisterType<Scorer, AIStrategyModifier>(name);
}

}  // namespace

void RegisterStrategyModifiers() {
    // The base itself is a valid tag: such a scorer answers 0 everywhere.
    Register<AIStrategyModifier>("AIStrategyModifier");

    // These strings are part of the data format. If a class is renamed, its old tag must stay or
    // the stored records must change with it, since the lookup goes by text alone.
    Register<WonTrickStrategyModifier>("WonTrickStrategyModifier");
    Register<LostTrickStrategyModifier>("LostTrickStrategyModifier");
    Register<LostTrickWithPointsStrategyModifier>("LostTrickWithPointsStrategyModifier");
    Register<DontPlayQueenOfSpadesStrategyModifier>("DontPlayQueenOfSpadesStrategyModifier");
    Register<DontWinTrickWithCardsStrategyModifier>("DontWinTrickWithCardsStrategyModifier");
    Register<LowestScoreWonTrickStrategyModifier>("LowestScoreWonTrickStrategyModifier");
    Register<UseCardsStrategyModifier>("UseCardsStrategyModifier");
    Register<DontUseCardsStrategyModifier>("DontUseCardsStrategyModifier");
    Register<RandomStrategyModifier>("RandomStrategyModifier");
    Register<SpadesSpecialConditionStrategyModifier>("SpadesSpecialConditionStrategyModifier");
    Register<DumpQueenAceKingSpadesModifier>("DumpQueenAceKingSpadesModifier");

    Register<UseHighCardsStrategyModifier>("UseHighCardsStrategyModifier");
    Register<UseHighCardsMinusTopStrategyModifier>("UseHighCardsMinusTopStrategyModifier");
    Register<UseLowCardsStrategyModifier>("UseLowCardsStrategyModifier");
    Register<LeadLowStrategyModifier>("LeadLowStrategyModifier");
    Register<SafeHighClubStrategyModifier>("SafeHighClubStrategyModifier");
    Register<UseHighCardsWithoutWinningStrategyModifier>(
        "UseHighCardsWithoutWinningStrategyModifier");
    Register<UseHighValueSuitStrategyModifier>("UseHighValueSuitStrategyModifier");
    Register<UseHighValueSuitMinusTopStrategyModifier>("UseHighValueSuitMinusTopStrategyModifier");
    Register<UseLowValueSuitStrategyModifier>("UseLowValueSuitStrategyModifier");
    Register<UseUpSuitStrategyModifier>("UseUpSuitStrategyModifier");
    Register<UseUpSuitMinusTopStrategyModifier>("UseUpSuitMinusTopStrategyModifier");
    Register<UseUpSuitThresholdStrategyModifier>("UseUpSuitThresholdStrategyModifier");
    Register<DontUseSuitMajorityStrategyModifier>("DontUseSuitMajorityStrategyModifier");
    Register<UsePointCardsStrategyModifier>("UsePointCardsStrategyModifier");
}

}  // namespace hearts
