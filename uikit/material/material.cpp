/*
 * Paints a surface from settings values it points to but does not own, so they must outlive it.
 * Each paint asks for the cached image, which is reloaded when the kind or path differs, and falls
 * back to a colour fill when there is none.
 */
#include "uikit/material/material.h"

#include <QMutexLocker>
#include <QPainter>

#include "uikit/settings/settings.h"

Material::~Material()
{
    delete image;
}

void Material::setup(int& kindRef, QString& pathRef, QColor& colorRef)
{
    QMutexLocker lock(&mutex);
    kind = &kindRef;
    path = &pathRef;
    color = &colorRef;
    cachedKind = -1;   // the next use loads for the new members
}

QImage* Material::updateImg()
{
    if (!kind || !path) return nullptr;
    if (cachedKind == *kind && cachedPath == *path) return image;

    QMutexLocker lock(&mutex);
    if (cachedKind == *kind && cachedPath == *path) return image;
    // Recorded before loading, so a file that fails to load is not tried again until the kind or
    // path changes.
    cachedKind = *kind;
    cachedPath = *path;
    // Pointers returned earlier die here; callers should not keep them across calls.
    delete image;
    image = nullptr;
    if (cachedKind != 1) {
        const QString file = Settings::getMaterial(cachedKind, color ? *color : QColor(), cachedPath);
        auto loaded = new QImage(file);
        if (loaded->isNull()) {
            delete loaded;
        } else {
            image = loaded;
        }
    }
    return image;
}

void Material::paint(QPainter* painter, QSize size, bool tile)
{
    if (!painter) return;
    const QImage* img = updateImg();
    if (img && tile) {
        for (int y = 0; y < size.height(); y += img->height()) {
            for (int x = 0; x < size.width(); x += img->width()) painter->drawImage(QPoint(x, y), *img);
        }
    } else if (img) {
        painter->drawImage(QRect(QPoint(0, 0), size), *img);
    } else {
        painter->fillRect(QRect(QPoint(0, 0), size), color ? *color : QColor());
    }
}
