#pragma once
// Chooses the material of a surface: a picture of the user's own, a plain
// colour or one of the built-in textures, with a preview swatch, an optional
// "Tile" box and a picture file dropped onto it. The owner loads it with
// setup() and reads it back with getValues() when signalMatChanged comes.
#include <QColor>
#include <QString>
#include <QWidget>

class ClickableLabel;
class QCheckBox;
class QComboBox;

class MatSelector : public QWidget {
    Q_OBJECT
public:
    enum TileShow : int {
        tileShowNone = 0,    // no tile box
        tileShowBeside = 1,  // "Tile" beside the preview
        tileShowBelow = 2,   // "Tile" below the preview
    };

    explicit MatSelector(QWidget* parent = nullptr);

    // Loads a material without signalling it.
    void setup(int index, QColor color, QString imagePath, TileShow show, bool tile);
    void getValues(int& index, QColor& color, QString& imagePath, bool& tile);
    void setPreviewSize(int width, int height);

    void updateUI();
    void previewMat();
    void colorPickup();
    void browseImagePath();
    void emitChanged();

    // What a picture that does not load is previewed with.
    static const char* const placeholderName;

signals:
    void signalMatChanged(int index, QColor color, QString imagePath, bool tile);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Form {
        QComboBox* comboBox = nullptr;
        ClickableLabel* matLabel = nullptr;
        QCheckBox* tile0CheckBox = nullptr;
        QCheckBox* tile1CheckBox = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    void onTileToggled(QCheckBox* box);

    QColor color;
    QString imagePath;
    TileShow tileShow = tileShowNone;
    bool blocking = false;
};
