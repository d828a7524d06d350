#pragma once
// The screenshot tour's pictures of the tutorial: the guide's intro, the
// finger on tutorial one's first forced card, and, in tutorial two, the
// finger on the pass button once the forced cards are chosen.
#include <functional>
#include <string>

namespace hearts {

struct TourSteps {
    // Runs frames until done answers true or maxFrames have run.
    std::function<bool(const std::function<bool()>& done, int maxFrames)> until;
    std::function<void(int frames)> frames;
    // Writes the last frame as name.png.
    std::function<bool(const std::string& name)> shot;
};

// From the start-up's tutorial game one (intro on screen) to the human's
// first turn.
bool ShootTutorialOne(const TourSteps& tour);
// From the lobby: plays into tutorial game two and chooses its forced pass.
bool ShootTutorialTwoPass(const TourSteps& tour);

}  // namespace hearts
