#include "book/manager/polyglotcopies.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "book/polyglot/bookpolyglot.h"

namespace quorvel {
namespace polyglotcopies {

namespace {

// Never destroyed: books held by the managers' statics leave it at exit,
// and those may be destroyed after a static registry made later than them.
std::mutex& registryMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::vector<BookPolyglot*>& registry()
{
    static auto* list = new std::vector<BookPolyglot*>;
    return *list;
}

// One file under two spellings of its path counts as one.
bool sameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void enlist(BookPolyglot* book)
{
    std::lock_guard<std::mutex> guard(registryMutex());
    registry().push_back(book);
}

void leave(BookPolyglot* book)
{
    std::lock_guard<std::mutex> guard(registryMutex());
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), book), list.end());
}

void written(const BookPolyglot* writer)
{
    if (!writer) return;
    const std::string path = writer->path;
    std::lock_guard<std::mutex> guard(registryMutex());
    for (BookPolyglot* copy : registry()) {
        if (copy == writer || !copy->loaded || !sameFile(copy->path, path)) continue;
        copy->reload();
    }
}

}  // namespace polyglotcopies
}  // namespace quorvel
