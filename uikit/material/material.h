#pragma once
// A surface that is a plain colour or an image, bound by reference to three
// settings members (kind, image path, colour) and cached until the kind or
// the path changes.
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

class QPainter;

class Material {
public:
    Material() = default;
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // kind: below 1 the user's image, 1 the plain colour, 2-28 a texture.
    void setup(int& kind, QString& path, QColor& color);
    bool isSetup() const { return kind != nullptr; }

    // The image for the bound values, or null (a plain colour has none).
    QImage* updateImg();
    // Fills (0, 0, size) with the surface, tiled or stretched.
    void paint(QPainter* painter, QSize size, bool tile);

    QString* path = nullptr;
    QImage* image = nullptr;
    QColor* color = nullptr;
    QString cachedPath;
    int cachedKind = -1;
    int* kind = nullptr;

private:
    // The kind and path the cache was made for, written only under the
    // mutex; the unlocked first test in updateImg reads them.
    QMutex mutex;
};
