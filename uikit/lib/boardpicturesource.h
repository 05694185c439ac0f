#pragma once
// Where board pictures come from. The board item library installs a factory;
// the source is made on the first picture request and then kept. GUI thread
// only.
#include <QImage>

#include <functional>
#include <memory>

namespace quorvel {
class BoardCore;
}

class BoardPictureSource {
public:
    virtual ~BoardPictureSource() = default;

    // Shows a copy of the board at a ply (negative: as the board stands).
    virtual void showBoard(const quorvel::BoardCore* board, int ply) = 0;
    // The shown board's rectangle drawn at the height in pixels, aspect kept.
    virtual QImage render(int height) = 0;

    using Factory = std::function<std::unique_ptr<BoardPictureSource>()>;

    // Installs the maker; a source made by an earlier maker is dropped, so
    // the next request uses the new one. An empty maker removes the source.
    static void setFactory(Factory factory);
    // The source, made on first use; null while no maker is installed.
    static BoardPictureSource* get();
};
