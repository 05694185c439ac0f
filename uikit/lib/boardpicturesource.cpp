#include "uikit/lib/boardpicturesource.h"

namespace {

BoardPictureSource::Factory& factory()
{
    static BoardPictureSource::Factory maker;
    return maker;
}

// Lives until the program ends: widgets of its scene must not be destroyed
// after the application object.
BoardPictureSource* source = nullptr;

}  // namespace

void BoardPictureSource::setFactory(Factory maker)
{
    delete source;
    source = nullptr;
    factory() = std::move(maker);
}

BoardPictureSource* BoardPictureSource::get()
{
    if (!source && factory()) source = factory()().release();
    return source;
}
