#pragma once
// An editable combo box that remembers the lines entered, most recent first.
#include <QComboBox>
#include <QStringList>

class MemComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit MemComboBox(QWidget* parent = nullptr);

    // Appends after the present items, without a limit.
    void setHistorial(const QStringList& entries);
    QStringList getHistorial() const;
    // Puts the current text at the top of the history.
    void updateCurrentText2List();

    int historyLimit = 5;

signals:
    void command(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
