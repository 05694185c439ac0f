// The book kinds the manager knows by name. The EPD and PGN kinds are
// linked in when their folders are part of the build.
#include "book/manager/bookmng.h"
#include "book/polyglot/bookpolyglot.h"

#if __has_include("book/epd/bookepd.h")
#include "book/epd/bookepd.h"
#define QVG_HAVE_BOOK_EPD 1
#endif
#if __has_include("book/pgn/bookpgn.h")
#include "book/pgn/bookpgn.h"
#define QVG_HAVE_BOOK_PGN 1
#endif

namespace quorvel {

Book* createKnownBook(BookType type)
{
    switch (type) {
    case BookType::polyglot:
        return new BookPolyglot();
#ifdef QVG_HAVE_BOOK_EPD
    case BookType::epd:
        return new BookEpd();
#endif
#ifdef QVG_HAVE_BOOK_PGN
    case BookType::pgn:
        return new BookPgn();
#endif
    default:
        return nullptr;
    }
}

}  // namespace quorvel
