/*
 * Writes to path plus ".tmp" through the caller's function and then swaps that file in, removing
 * it again when either step fails.
 */
#include "analysistree/dialogs/replacefile.h"

#include <cstdio>
#include <fstream>

#include "core/base/durablefile.h"

namespace dpaexport {

bool replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        write(out);
        // Buffered text may fail only when it reaches the disk, so flush before testing the
        // stream.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (!quorvel::replaceFileDurably(tmp, path)) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace dpaexport
