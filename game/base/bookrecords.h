#pragma once
// The probe parameters of the opening books and one probed book move.  The
// games keep the moves their books answered, so these sit below both.
#include <cstdint>
#include <string>

#include "core/base/types.h"

namespace quorvel {

struct BookParam {
    int32_t maxply = 20;
    int32_t top100 = 10;
    int32_t winfactor = 1;
    int32_t drawfactor = 0;
    int32_t lossfactor = -1;

    BookParam() = default;
    BookParam(int maxply_, int top100_, int win, int draw, int loss)
        : maxply(maxply_), top100(top100_), winfactor(win), drawfactor(draw), lossfactor(loss) {}
};

struct BookMove {
    int32_t bookId = 0;
    int32_t index = 0;          // -1 from the Polyglot book
    uint64_t key = 0;           // position the move is played from
    uint64_t extra = 0;
    bool flag = false;          // true from the Polyglot and tablebase books
    std::string note;
    Hist hist;                  // hist.move.value: the weight or score
    int32_t weight = 0;
    int32_t learn = 0;
    int32_t winCount = 0, drawCount = 0, lossCount = 0;
    std::string extraText;
};

}  // namespace quorvel
