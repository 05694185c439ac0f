#pragma once
// Adds the moves of the main board's game to one of the editable opening
// books of the current variant, weighted by the factor of each side's
// outcome, up to a number of plies.
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "app/dialogs/mydialog.h"
#include "core/base/enums.h"

namespace quorvel {
class BoardCore;
}

class BookAddCurrentGameDialog : public MyDialog {
    Q_OBJECT
public:
    using BoardSource = std::function<const quorvel::BoardCore*()>;

    explicit BookAddCurrentGameDialog(QWidget* parent = nullptr);
    ~BookAddCurrentGameDialog() override;

    void accept() override;
    void languageChange() override;
    void setupUI() override;

    // The weights each side's moves get: [0] Black's, [1] White's, the
    // factor of that side's outcome in the result (1 "1-0", 2 draw, 3 "0-1").
    static std::array<int, 3> sideFactors(int result, int win, int draw, int loss);

    // The board whose game is added; the main board's by default.
    BoardSource boardSource;

private:
    struct Form;
    void buildForm();
    // Why the game cannot go into the book; empty when it can.
    QString refusal(const quorvel::BoardCore* board, const std::array<int, 3>& factors) const;
    void fail(const QString& reason);

    std::unique_ptr<Form> form;
};
