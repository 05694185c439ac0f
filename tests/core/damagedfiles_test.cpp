// Copies kept of damaged configuration files: a run that finds the same
// damaged file again (it was not written over) keeps the copy it has
// instead of another.
#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/durabletrace.h"
#include "common/testdata.h"
#include "core/base/damagedfiles.h"

using namespace quorvel;

namespace {

std::vector<std::string> copiesOf(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.rfind(name + ".", 0) == 0 && file.size() > 3 && file.compare(file.size() - 3, 3, ".bk") == 0) {
            found.push_back(folder + "/" + file);
        }
    }
    ::closedir(dir);
    return found;
}

TEST(DamagedFiles, TheSameDamageKeepsOneCopyAndNewDamageAnother)
{
    qvgtest::TempDir dir;
    const std::string path = dir.file("quorvelmain.json");
    struct Step {
        const char* what;
        std::string bytes;
        size_t copies;   // after the step
    };
    const Step steps[] = {
        {"first found", "{\"logs\": ", 1},
        {"found again, unchanged", "{\"logs\": ", 1},
        {"damaged otherwise", "[1, 2", 2},
        {"the first damage back", "{\"logs\": ", 2},
        {"empty", "", 3},
        {"empty again", "", 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << step.bytes;
        const std::string copy = keepDamagedCopy(path);
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(qvgtest::readWholeText(copy), step.bytes);
        EXPECT_EQ(copiesOf(dir.path(), "quorvelmain.json").size(), step.copies);
    }
    // A file whose name starts like this one's keeps copies of its own.
    std::ofstream(dir.file("quorvelmain.json.old"), std::ios::binary) << "{\"logs\": ";
    EXPECT_NE(keepDamagedCopy(dir.file("quorvelmain.json.old")).find("quorvelmain.json.old."), std::string::npos);
}

}  // namespace
