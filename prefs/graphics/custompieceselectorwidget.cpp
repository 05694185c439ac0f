/*
 * Edits the picture path of one piece and previews the picture. The path lives in the path edit
 * alone; getPath reads it there and updateImg loads the picture from it. Changes by the user,
 * typed, browsed or dropped, refresh the picture and then emit signalDataChanged, while setPath
 * from code only refreshes. The side decides which of the two labels is painted, so setSide
 * belongs before setPath.
 */
#include "prefs/graphics/custompieceselectorwidget.h"

#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "uikit/paths/patheditwidget.h"
#include "uikit/widgets/clickablelabel.h"

CustomPieceSelectorWidget::CustomPieceSelectorWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    paintBackground = false;
    languageChange();
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, [this] {
        updateImg();
        emit signalDataChanged();
    });
    // Both labels are connected, since the side, and with it the visible label, may still change
    // through setSide.
    for (ClickableLabel* label : {ui.leftImgLabel, ui.rightImgLabel}) {
        connect(label, &ClickableLabel::clicked, ui.pathEditWidget, &PathEditWidget::browse);
        connect(label, &ClickableLabel::signalFileDropped, this, &CustomPieceSelectorWidget::fileDropped);
    }
}

void CustomPieceSelectorWidget::buildForm()
{
    setObjectName("CustomPieceSelectorWidget");
    resize(340, 54);
    setMinimumWidth(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAcceptDrops(false);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto picture = [this](const char* name) {
        auto label = new ClickableLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFixedSize(50, 50);
        label->setFrameShape(QFrame::Box);
        label->setAcceptDrops(true);
        // The picture is stretched to fill the 50 x 50 label, so one that is not square appears
        // distorted here.
        label->setScaledContents(true);
        return label;
    };
    ui.leftImgLabel = picture("leftImgLabel");
    layout->addWidget(ui.leftImgLabel);
    ui.pathEditWidget = new PathEditWidget(this);
    ui.pathEditWidget->setObjectName("pathEditWidget");
    ui.pathEditWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.pathEditWidget->setFixedHeight(50);
    ui.pathEditWidget->setAcceptDrops(true);
    ui.pathEditWidget->browseMode = 1;
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->setImageFilter();
    layout->addWidget(ui.pathEditWidget);
    ui.rightImgLabel = picture("rightImgLabel");
    layout->addWidget(ui.rightImgLabel);
}

void CustomPieceSelectorWidget::languageChange()
{
    setToolTip(tr("Drag & drop image files here"));
}

// Only switches the visible label. A picture already loaded is not carried over to the other one;
// that takes another updateImg.
void CustomPieceSelectorWidget::setSide(quorvel::Side side_)
{
    side = side_;
    ui.leftImgLabel->setVisible(side != quorvel::Side::white);
    ui.rightImgLabel->setVisible(side == quorvel::Side::white);
}

ClickableLabel* CustomPieceSelectorWidget::sideLabel() const
{
    return side == quorvel::Side::white ? ui.rightImgLabel : ui.leftImgLabel;
}

void CustomPieceSelectorWidget::setPath(const QString& path)
{
    ui.pathEditWidget->setPath(path);
    updateImg();
}

QString CustomPieceSelectorWidget::getPath() const
{
    return ui.pathEditWidget->getPath();
}

void CustomPieceSelectorWidget::setDefaultPath(const QString& folder)
{
    ui.pathEditWidget->defaultDirectory = folder;
}

// An empty path or an unreadable file leaves the image null, and the null pixmap made from it
// clears the label, so no earlier picture remains.
void CustomPieceSelectorWidget::updateImg()
{
    QImage image;
    const QString path = getPath();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // The format is taken from the file's content, not its extension: a PNG named king.jpg
        // still loads.
        reader.setDecideFormatFromContent(true);
        image = reader.read();
    }
    sideLabel()->setPixmap(QPixmap::fromImage(image));
}

// setPath is silent, so the signal is emitted here, after the new path can be read through
// getPath.
void CustomPieceSelectorWidget::fileDropped(QString path)
{
    setPath(path);
    emit signalDataChanged();
}
