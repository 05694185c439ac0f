#pragma once
// Default presentation of one kind of player (humans, local engines, remote
// engines): a logo, a country and, for humans, a name, written straight
// into the INI store under "logo/..._<prefix>" as the user changes them.
#include <QString>
#include <QWidget>

class PathEditWidget;
class QComboBox;
class QLabel;
class QLineEdit;

class PlayerLogoWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlayerLogoWidget(QWidget* parent = nullptr);
    ~PlayerLogoWidget() override;

    void setupPrefix(const QString& prefix);
    void loadData();
    void updateUI();
    // Its owner's languageChange() calls it on a language switch.
    void languageChange();

    QString prefix() const { return keyPrefix; }

private:
    struct Form {
        QLabel* label = nullptr;
        PathEditWidget* logoPathEditWidget = nullptr;
        QLabel* label_2 = nullptr;
        QComboBox* countryComboBox = nullptr;
        QLabel* nameLabel = nullptr;
        QLineEdit* nameLineEdit = nullptr;
        QLabel* imgLabel = nullptr;
    } ui;

    void write(const QString& key, const QString& value);

    QString keyPrefix;
};
