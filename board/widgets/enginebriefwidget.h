#pragma once
// A place kept for a short engine summary under the dock clock; it shows
// nothing.
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

class EngineBriefWidget : public QWidget {
    Q_OBJECT
public:
    explicit EngineBriefWidget(QWidget* parent = nullptr);
    ~EngineBriefWidget() override;

    void showInfo(const QString& name, const QString& score, const QString& text);

private:
    QGridLayout* grid = nullptr;
    QList<QLabel*> labels;
};
