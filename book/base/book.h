#pragma once
// The base of every opening book: its fields and JSON form, the load state,
// the probe entry points a game uses and the defaults of every operation.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "book/base/booktypes.h"
#include "core/base/jsonable.h"

namespace quorvel {

class BoardCore;
class Book;
class Game;

// What a book needs of a game. The game library installs it
// (Book::setGameAccess) where the game class is defined.
struct BookGameAccess {
    BoardCore* (*board)(Game*) = nullptr;
    void (*probeMapClear)(Game*, const Book*) = nullptr;
    void (*probeMapSet)(Game*, Book*, const std::vector<BookMove>&) = nullptr;
    void (*probeMapClearAll)(Game*) = nullptr;
};

class Book : public Jsonable {
public:
    using MoveAnswer = std::function<void(Move)>;
    using ListAnswer = std::function<void(uint64_t, const std::vector<BookMove>&)>;
    using Progress = std::function<void(int, int, int)>;

    ~Book() override = default;

    const char* className() const override { return "Obj"; }
    bool isValid() const override;
    std::string toString() const override;
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    virtual bool isEmpty() const = 0;
    virtual int64_t size() const = 0;
    virtual std::vector<FenMoves> generateOpenings(unsigned long count, const BookParam& param) const;
    virtual bool getOpeningLine(ChessVariant variant, std::string& fen, std::vector<Hist>& hist,
                                const BookParam& param, int index, bool useClone) const = 0;
    virtual void createRandomClone() {}
    // The move for play (random) or the list for display.
    virtual Move probe(const BoardCore* board, std::vector<BookMove>& moves, const BookParam& param, bool,
                       bool random);
    // Probes the game's board and stores the list in the game's probe map.
    virtual Move probe(Game* game, bool random, const BookParam& param);
    virtual void probe(Game* game, bool random, const BookParam& param, MoveAnswer done);
    virtual void probe(BoardCore* board, ListAnswer done);
    virtual bool save() { return false; }
    virtual bool save(const BookMove*, ChessVariant) { return false; }
    virtual bool save(const BookMove* move) { return save(move, variant); }
    virtual bool update(const BoardCore*, int, ResultType, ResultType, int*, bool) { return false; }
    virtual bool isEditable() const { return false; }
    // A new book the caller owns, or null.
    virtual Book* convert(BookType type, int maxPly, int shortfall, bool unique, Progress progress) = 0;
    virtual bool add(BoardCore* board) = 0;
    virtual void stopWorking() { working = false; }
    virtual bool isWorkable(Side side, int pieceCount) const;
    // Loads from path, then sets the load state.
    virtual void loadData();
    virtual void loadData(const std::string& path) = 0;

    static BookType string2BookType(const std::string& name);
    static std::string bookType2String(BookType type);

    static void setGameAccess(const BookGameAccess* access);
    static const BookGameAccess* gameAccess() { return access.load(std::memory_order_acquire); }

    // Probes run on game threads while the loader thread and the interface
    // change these, hence the atomic flags.
    BookType type = BookType::none;
    std::string name;
    std::string path;
    ChessVariant variant = chessVariant;
    std::atomic<int32_t> loadState{0};      // 0 not loaded, 1 holding data, 2 empty
    std::atomic<bool> mode{true};
    std::atomic<bool> white{false};
    std::atomic<bool> black{false};
    std::atomic<bool> loaded{false};
    int32_t bookId = std::rand();
    std::atomic<bool> bubble{true};
    std::atomic<bool> working{false};

protected:
    Book() = default;
    explicit Book(BookType type_) : type(type_) {}

private:
    static std::atomic<const BookGameAccess*> access;
};

}  // namespace quorvel
