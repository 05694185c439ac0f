// Draws the built-in board and background textures: marble, stone, wood,
// water, metal, paper and square tiles. Every picture tiles seamlessly and
// comes out the same on every run (own hash noise, fixed seeds).
//
// Usage: make-textures OUT_DIR
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

const double pi = 3.14159265358979323846;

// Unsigned arithmetic wraps by definition, so the same three inputs give the same value on every
// platform. The shifts carry high bits down into the low ones, which the callers mask out and use.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Takes a pseudo-random value in 0..1, both ends included, from the low 24 bits of the hash. The
// double modulo brings negative indexes into range: with period 4, -1 % 4 is -1, plus 4 is 3.
double lattice(int x, int y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return (hash3(x, y, seed) & 0xffffff) / double(0xffffff);
}

double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise with periodX x periodY cells over the unit square, so the
// picture wraps around.
double noise(double u, double v, int periodX, int periodY, uint32_t seed)
{
    // With periodX 4, u = 0.9 gives x = 3.6: cell 3, and a weight of smooth(0.6) = 0.648 towards
    // the next corner. That corner is column 4, which wraps to column 0, so the right edge runs
    // into the left one.
    const double x = u * periodX;
    const double y = v * periodY;
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const double fx = smooth(x - ix);
    const double fy = smooth(y - iy);
    auto at = [&](int dx, int dy) {
        // One lattice per axis period keeps both directions wrapping.
        const int px = ((ix + dx) % periodX + periodX) % periodX;
        const int py = ((iy + dy) % periodY + periodY) % periodY;
        // The indexes are already wrapped per axis. The period passed here is larger than either
        // of them, so lattice does not fold them a second time.
        return lattice(px, py, std::max(periodX, periodY) * 4, seed);
    };
    // Blend along x on the upper and lower cell edges first, then between those two along y.
    const double a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    const double b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return a + (b - a) * fy;
}

// Sum of octaves, about 0..1.
double fbm(double u, double v, int px, int py, int octaves, uint32_t seed)
{
    // Each octave doubles the cell counts and halves the weight. Whole cell counts keep every
    // octave wrapping, and the seed step gives each its own lattice. Dividing by the summed
    // weights (0.9375 for four octaves) brings the result back to 0..1. There must be at least one
    // octave, or this divides zero by zero.
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise(u, v, px << i, py << i, seed + i * 101);
        norm += amp;
        amp *= 0.5;
    }
    return sum / norm;
}

// The clamp matters to callers such as paper, whose weight can reach 1.4: beyond 1 the result
// stays at b instead of overshooting it.
QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

// Adds the same amount to all three channels, and each stops at 0 or 255 by itself: 250 + 30 gives
// 255. A strong delta can therefore shift the hue a little.
QColor shade(const QColor& c, double delta)
{
    auto ch = [delta](int v) { return std::clamp(int(std::lround(v + delta)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

using Shader = std::function<QColor(double u, double v)>;

// u and v run from 0 up to but not including 1. The pixel after the last would be u = 1, which a
// wrapping shader draws like u = 0, so copies join without a doubled column. Format_RGB32 stores
// one QRgb per pixel, which the cast of the scan line relies on.
QImage draw(int size, const Shader& shader)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) line[x] = shader(double(x) / size, double(y) / size).rgb();
    }
    return image;
}

// a and b count the sine's cycles across and down the picture. They must be whole numbers for the
// stripes to meet at the edges. The lambda captures by value, because it runs long after this call
// has returned.
Shader marble(QColor base, QColor vein, int a, int b, uint32_t seed)
{
    return [=](double u, double v) {
        const double turb = fbm(u, v, 4, 4, 5, seed);
        const double s = std::sin(2 * pi * (a * u + b * v) + turb * 9);
        // Veins appear where the sine crosses zero, and the sixth power keeps them thin: s = 0
        // gives 1, s = 0.5 only about 0.016.
        const double veins = std::pow(1 - std::fabs(s), 6);
        const double cloud = fbm(u, v, 8, 8, 4, seed + 7) - 0.5;
        return shade(mix(base, vein, veins * 0.9), cloud * 30);
    };
}

// Whole ring counts make the bands wrap along v. The turbulence bends them, and since it wraps
// too, the bent bands still meet.
Shader wood(QColor light, QColor dark, int rings, uint32_t seed)
{
    return [=](double u, double v) {
        const double turb = fbm(u, v, 2, 8, 4, seed);
        const double s = 0.5 + 0.5 * std::sin(2 * pi * rings * v + turb * 7);
        // 32 cells across but only 2 down stretch the noise into fine streaks along v.
        const double grain = fbm(u, v, 32, 2, 3, seed + 3) - 0.5;
        // The power shifts the balance towards the light colour: a middle s of 0.5 mixes in only
        // about 0.29 of the dark one.
        return shade(mix(light, dark, std::pow(s, 1.8)), grain * 26);
    };
}

Shader water(QColor deep, QColor light, uint32_t seed)
{
    return [=](double u, double v) {
        const double turb = fbm(u, v, 4, 4, 5, seed);
        const double s = 0.5 + 0.5 * std::sin(2 * pi * (2 * u + 3 * v) + turb * 8);
        // The fourth power leaves just the noise peaks visible: 0.5 adds 7.5 to each channel, 0.8
        // about 49. It never goes below zero, so glints only lighten.
        const double glint = std::pow(fbm(u, v, 16, 16, 2, seed + 5), 4) * 2;
        return shade(mix(deep, light, s * 0.8), glint * 60);
    };
}

Shader metal(QColor base, uint32_t seed)
{
    return [=](double u, double v) {
        const double streak = fbm(u, v, 2, 64, 4, seed) - 0.5;
        // A full cosine over the height makes the sheen brightest at the top and bottom edges
        // (+25) and darkest in the middle (-25), so it meets itself when tiled.
        const double sheen = 0.5 + 0.5 * std::cos(2 * pi * v);
        return shade(base, streak * 50 + (sheen - 0.5) * 50);
    };
}

Shader paper(QColor base, QColor stain, uint32_t seed)
{
    return [=](double u, double v) {
        const double blotch = fbm(u, v, 3, 3, 5, seed);
        // Grain is hashed per pixel without blending. At size 256 neighbouring pixels are 16 apart
        // in the hash input, so each gets its own value, and unrelated neighbours leave no seam at
        // the edge. The shift is at most 7 levels either way.
        const double grain = (hash3(int(u * 4096), int(v * 4096), seed) & 0xff) / 255.0 - 0.5;
        return shade(mix(base, stain, std::pow(blotch, 2) * 1.4), grain * 14);
    };
}

Shader stone(QColor base, uint32_t seed)
{
    return [=](double u, double v) {
        const double cloud = fbm(u, v, 6, 6, 5, seed) - 0.5;
        const uint32_t h = hash3(int(u * 4096), int(v * 4096), seed + 1);
        // The low byte decides: 18 of its 256 values (about 7%) make a dark speck and 10 (about
        // 4%) a bright one. The seed differs from the cloud's, so the two patterns are unrelated.
        const double speck = (h & 0xff) < 18 ? -55 : ((h & 0xff) > 245 ? 45 : 0);
        return shade(base, cloud * 70 + speck);
    };
}

// Stays within about 8 levels of the base colour, so a square looks nearly flat.
Shader tile(QColor base, uint32_t seed)
{
    return [=](double u, double v) { return shade(base, (fbm(u, v, 4, 4, 4, seed) - 0.5) * 16); };
}

struct Texture {
    const char* file;
    int size;
    Shader shader;
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);   // image writer plug-ins
    // The application object has already taken Qt's own options, such as -platform, out of argc,
    // so only the program's arguments are counted here.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-textures OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders as well, and an existing folder is fine.
    QDir().mkpath(out);

    // The last number in each row is the seed. No two rows share one, so pictures made by the same
    // shader still differ in pattern. Changing a seed redraws that picture.
    const Texture textures[] = {
        {"dark-marble.jpg", 512, marble(QColor(38, 38, 44), QColor(200, 200, 205), 1, 2, 11)},
        {"peach-marble.jpg", 512, marble(QColor(238, 204, 176), QColor(170, 110, 80), 2, 1, 12)},
        {"bronze-marble.jpg", 512, marble(QColor(150, 102, 56), QColor(235, 200, 140), 1, 3, 13)},
        {"lightmarble.jpg", 512, marble(QColor(236, 236, 230), QColor(130, 130, 135), 2, 3, 14)},
        {"stone.jpg", 256, stone(QColor(128, 124, 118), 15)},
        {"wood0.jpg", 256, wood(QColor(226, 190, 140), QColor(184, 138, 88), 9, 16)},
        {"wood1.jpg", 256, wood(QColor(190, 140, 90), QColor(130, 84, 46), 7, 17)},
        {"wood2.jpg", 256, wood(QColor(120, 78, 44), QColor(70, 42, 22), 8, 18)},
        {"pinewood.jpg", 256, wood(QColor(240, 218, 170), QColor(212, 176, 118), 6, 19)},
        {"gum.jpg", 256, wood(QColor(170, 100, 72), QColor(116, 58, 40), 10, 20)},
        {"redoak.jpg", 256, wood(QColor(196, 120, 86), QColor(142, 74, 50), 12, 21)},
        {"ocean.jpg", 256, water(QColor(12, 40, 90), QColor(40, 100, 160), 22)},
        {"blue.jpg", 512, marble(QColor(40, 80, 160), QColor(170, 200, 240), 1, 2, 23)},
        {"water.jpg", 256, water(QColor(70, 140, 200), QColor(170, 215, 240), 24)},
        {"lake.jpg", 256, water(QColor(30, 90, 90), QColor(110, 170, 160), 25)},
        {"lightsquares.png", 128, tile(QColor(238, 226, 196), 26)},
        {"darksquares.png", 128, tile(QColor(160, 116, 80), 27)},
        {"lightred.png", 128, tile(QColor(240, 200, 196), 28)},
        {"darkred.png", 128, tile(QColor(170, 70, 64), 29)},
        {"lightgreen.png", 128, tile(QColor(218, 236, 200), 30)},
        {"darkgreen.png", 128, tile(QColor(96, 140, 84), 31)},
        {"metallic.jpg", 256, metal(QColor(160, 164, 170), 32)},
        {"goldmetal.jpg", 256, metal(QColor(200, 164, 80), 33)},
        {"darkoldmagazin.png", 256, paper(QColor(120, 104, 82), QColor(60, 48, 36), 34)},
        {"oldpaper_light.png", 256, paper(QColor(242, 230, 204), QColor(206, 180, 134), 35)},
        {"oldpaper_dark.png", 256, paper(QColor(200, 176, 132), QColor(140, 110, 70), 36)},
        {"oldpaper.jpg", 256, paper(QColor(228, 208, 166), QColor(170, 130, 80), 37)},
    };
    for (const Texture& t : textures) {
        const QString path = out + "/" + t.file;
        const bool jpeg = path.endsWith(".jpg");
        // The format is named outright, and 88 is the JPEG quality; -1 asks for the PNG writer's
        // default. The first failed save ends the run, and earlier pictures stay.
        if (!draw(t.size, t.shader).save(path, jpeg ? "JPG" : "PNG", jpeg ? 88 : -1)) {
            std::fprintf(stderr, "make-textures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("wrote %d textures to %s\n", int(sizeof(textures) / sizeof(textures[0])), qPrintable(out));
    return 0;
}
