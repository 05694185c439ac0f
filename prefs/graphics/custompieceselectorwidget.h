#pragma once
// One slot of the custom piece images: the path of one piece's picture with
// the picture beside it (left for Black, right for White); a click on the
// picture browses, files dropped on it are taken one after the other.
#include <QString>

#include "core/base/enums.h"
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class PathEditWidget;

class CustomPieceSelectorWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit CustomPieceSelectorWidget(QWidget* parent = nullptr);

    void setSide(quorvel::Side side);
    quorvel::Side getSide() const { return side; }
    // Shows the path and its picture; emits nothing.
    void setPath(const QString& path);
    QString getPath() const;
    // Where the file dialog opens while the path is empty.
    void setDefaultPath(const QString& folder);
    void updateImg();
    void languageChange() override;

    void fileDropped(QString path);

signals:
    // The user changed the path.
    void signalDataChanged();

private:
    struct Form {
        ClickableLabel* leftImgLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        ClickableLabel* rightImgLabel = nullptr;
    } ui;

    void buildForm();
    ClickableLabel* sideLabel() const;

    quorvel::Side side = quorvel::Side::white;
};
