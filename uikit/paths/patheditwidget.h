#pragma once
// A path field: line edit with browse, view and delete buttons and an
// optional check box; remembers its path under a settings key and takes
// paths dropped from the desktop.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

class PathEditWidget : public QWidget {
    Q_OBJECT
public:
    explicit PathEditWidget(QWidget* parent = nullptr);
    ~PathEditWidget() override;

    void setPath(const QString& path);
    QString getPath() const;
    void setPlaceholderText(const QString& text);
    void setPathEditable(bool editable);
    void setStyleSheetForPathBox(const QString& sheet);
    void showCheckBox(bool show);
    void setCheckBox(bool checked);
    bool isCheckedCheckBox() const;
    void showDeleteBtn(bool show);
    void showViewBtn(bool show, std::function<void()> viewFunc = nullptr);
    void setImageFilter();
    void setSavingKey(const QString& key);
    void save();
    bool isFileExist() const;

    QString caption;
    QString filter;
    QString defaultDirectory;
    int browseMode = 0;   // 0 save a file, 1 open an existing file, 2 choose a folder
    QString savingKey;
    std::function<void()> viewFunc;

signals:
    void signalEditingFinished();

public slots:
    void browse();
    void deleteFile();
    void on_viewBtn_clicked(bool checked);

protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Form {
        QHBoxLayout* horizontalLayout = nullptr;
        QCheckBox* checkBox = nullptr;
        QLineEdit* lineEdit = nullptr;
        QToolButton* browserBtn = nullptr;
        QToolButton* viewBtn = nullptr;
        QToolButton* delBtn = nullptr;
    } ui;

    void buildForm();
    void languageChange();

    QString placeholder;  // set by the owner; empty for the default
    // The message of a path that is empty or no regular file; empty when fine.
    QString checkFile(const QString& notAFile) const;
};
