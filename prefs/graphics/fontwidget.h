#pragma once
// Picks a font family and a point size and writes them straight into the
// two settings it is bound to, saving at each change.
#include <QString>
#include <QWidget>

class QFontComboBox;
class QLabel;
class QSpinBox;

class FontWidget : public QWidget {
    Q_OBJECT
public:
    explicit FontWidget(QWidget* parent = nullptr);

    // Binds the two variables (they must outlive the widget) and shows them;
    // a size outside the range shows clamped, written back only when changed.
    void setup(QString& fontName, int& fontSize, int minSize, int maxSize);
    void setSingleStep(int step);

signals:
    void signalDataChanged();

private:
    struct Form {
        QFontComboBox* fontComboBox = nullptr;
        QLabel* label = nullptr;
        QSpinBox* fontSzSpinBox = nullptr;
    } ui;

    void buildForm();
    void setTexts();

    QString* fontName = nullptr;
    int* fontSize = nullptr;
};
