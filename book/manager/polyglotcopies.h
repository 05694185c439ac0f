#pragma once
// Every Polyglot book held in memory, so that when one copy writes its file
// the other copies of that file (the game manager's, the tournament
// manager's, a viewer's) read it again instead of overwriting the change
// with their own whole save later.
//
// Locking: one registry mutex; a copy is reloaded under it, so a copy
// leaving waits for a reload in flight. Writers call written() after
// releasing their own entries' lock.
namespace quorvel {

class BookPolyglot;

namespace polyglotcopies {

void enlist(BookPolyglot* book);
void leave(BookPolyglot* book);
// Reloads every other enlisted copy whose path names writer's file.
void written(const BookPolyglot* writer);

}  // namespace polyglotcopies
}  // namespace quorvel
