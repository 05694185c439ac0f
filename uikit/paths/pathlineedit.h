#pragma once
// A line edit with a "..." button inside its right edge; its path shows
// relative to a default folder.
#include <QDir>
#include <QLineEdit>

class QToolButton;

class PathLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum PathType : int {
        file = 0,
        folder = 1,   // any other value
    };

    explicit PathLineEdit(PathType type, QWidget* parent = nullptr);

    void setDefaultDirectory(const QString& dir);

    PathType pathType;
    QDir defaultDirectory;

public slots:
    void browse();
    void setPath(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Form {
        QToolButton* button = nullptr;   // "...", inside the right edge
    } ui;
};
