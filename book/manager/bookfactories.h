#pragma once
// The book factories the program installs at start-up into
// BookMng::createBook and BookMng::createBookByPath. The ZLV and online
// kinds live in libraries above the core; each fills its slot when it is
// linked in. An empty slot answers null: that kind is unsupported.
#include <functional>

namespace quorvel {

class Book;

struct BookFactorySlots {
    static std::function<Book*()> zlv;      // a new ZLV book
    static std::function<Book*()> online;   // a new online book of the cloud-database kind
};

// Fills both hooks of BookMng: type zlv and paths ending in ".zlv.db3"
// (any case) give a ZLV book, type online an online book; everything else null.
void installBookFactories();

}  // namespace quorvel
