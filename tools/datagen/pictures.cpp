// MakePictures: every PNG member the demo parts load, gathered from the picture makers.
#include "datagen/pictures.h"

#include "datagen/generators.h"

namespace datagen {

std::vector<toolkit::Member> MakePictures() {
    std::vector<toolkit::Member> all;
    for (auto* make : {MakeOpeningPictures, MakeCreditPictures, MakeThanksPictures, MakeScenePictures}) {
        std::vector<toolkit::Member> more = make();
        all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return all;
}

}  // namespace datagen
