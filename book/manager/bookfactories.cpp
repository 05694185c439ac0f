/*
 * Connects the manager's two creation hooks to slots that other libraries fill. The slots are read
 * at each request, not at installation, so one may be filled after installBookFactories has run.
 */
#include "book/manager/bookfactories.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "book/manager/bookmng.h"

namespace quorvel {

std::function<Book*()> BookFactorySlots::zlv;
std::function<Book*()> BookFactorySlots::online;

namespace {

Book* fromSlot(const std::function<Book*()>& slot)
{
    // Calling an empty std::function would throw, hence the test.
    return slot ? slot() : nullptr;
}

}  // namespace

void installBookFactories()
{
    BookMng::createBook = [](BookType type) -> Book* {
        switch (type) {
        case BookType::zlv:
            return fromSlot(BookFactorySlots::zlv);
        case BookType::online:
            return fromSlot(BookFactorySlots::online);
        default:
            return nullptr;
        }
    };
    BookMng::createBookByPath = [](const std::string& path) -> Book* {
        std::string lower = path;
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which non-ASCII path bytes can be.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        static const std::string ext = ".zlv.db3";
        // The length test comes first because the subtraction would wrap for paths under 8
        // characters. "Book.ZLV.DB3" has 12 and is compared from position 4.
        if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return fromSlot(BookFactorySlots::zlv);
        return nullptr;
    };
}

}  // namespace quorvel
