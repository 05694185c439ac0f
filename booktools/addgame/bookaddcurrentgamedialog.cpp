/*
 * Adds the game on the main board to an opening book chosen by the user. The constructor builds
 * the widgets, lists the editable books and connects the number fields to setupUI, which keeps the
 * OK button in step with the input. On OK, accept turns the result and the three factors into
 * per-side weights with sideFactors, lets refusal look for an obstacle, and only then calls the
 * book's update. Any failure goes through fail and leaves the dialog open, so the user can correct
 * the input.
 */
#include "booktools/addgame/bookaddcurrentgamedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

#include "app/dialogs/windowservices.h"
#include "book/base/book.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

// Plain pointers: the widgets belong to the dialog through Qt's parent ownership, and destroying
// the Form deletes none of them.
struct BookAddCurrentGameDialog::Form {
    QLabel* label = nullptr;
    QComboBox* bookComboBox = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* lengthSpinBox = nullptr;
    QLabel* label_7 = nullptr;
    QComboBox* resultComboBox = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QSpinBox* winSpinBox = nullptr;
    QLabel* label_5 = nullptr;
    QSpinBox* drawSpinBox = nullptr;
    QLabel* label_6 = nullptr;
    QSpinBox* lossSpinBox = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

namespace {

// Null when there are no window services or no main game; refusal turns that into a message.
const quorvel::BoardCore* mainBoard()
{
    const quorvel::Game* game = WindowServices::instance ? WindowServices::instance->mainGame() : nullptr;
    return game ? game->getBoard() : nullptr;
}

QSpinBox* factorBox(QWidget* parent, const char* name, int value)
{
    auto box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Set before the value, because a spin box clamps its value to the current range. Negative
    // factors can be entered; setupUI objects only when none of the three is positive.
    box->setRange(-10000, 10000);
    box->setSingleStep(1);
    box->setValue(value);
    box->setMinimumWidth(60);
    return box;
}

}  // namespace

BookAddCurrentGameDialog::BookAddCurrentGameDialog(QWidget* parent)
    : MyDialog(parent, QString()), boardSource(mainBoard), form(std::make_unique<Form>())
{
    setObjectName(QStringLiteral("BookAddCurrentGameDialog"));
    buildForm();
    // The position in the combo box is the only link to a book: accept fetches the list again and
    // indexes it with currentIndex, so items must stay in the order of getEditableBooks.
    for (quorvel::Book* book : gameMng.bookMng.getEditableBooks(quorvel::chessVariant))
        form->bookComboBox->addItem(QString::fromStdString(book->name));
    // Connected after buildForm, so the default values set there do not trigger setupUI; the call
    // at the end sets the first state.
    for (QSpinBox* box : {form->lengthSpinBox, form->winSpinBox, form->drawSpinBox, form->lossSpinBox})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int) { setupUI(); });
    languageChange();
    setupUI();
}

BookAddCurrentGameDialog::~BookAddCurrentGameDialog() = default;

void BookAddCurrentGameDialog::buildForm()
{
    auto outer = new QVBoxLayout(this);
    auto rows = new QFormLayout;
    form->label = named<QLabel>(this, "label");
    form->bookComboBox = named<QComboBox>(this, "bookComboBox");
    form->bookComboBox->setMinimumWidth(120);
    rows->addRow(form->label, form->bookComboBox);

    form->label_2 = named<QLabel>(this, "label_2");
    form->lengthSpinBox = named<QSpinBox>(this, "lengthSpinBox");
    form->lengthSpinBox->setRange(0, 9999);
    form->lengthSpinBox->setValue(20);
    form->lengthSpinBox->setMinimumWidth(60);
    rows->addRow(form->label_2, form->lengthSpinBox);

    form->label_7 = named<QLabel>(this, "label_7");
    form->resultComboBox = named<QComboBox>(this, "resultComboBox");
    // Empty placeholders, since setItemText in languageChange can only rename items that exist.
    // Their positions matter: index + 1 is the result number used by sideFactors and accept.
    form->resultComboBox->addItems({QString(), QString(), QString()});
    form->resultComboBox->setCurrentIndex(0);
    rows->addRow(form->label_7, form->resultComboBox);

    form->label_3 = named<QLabel>(this, "label_3");
    auto factors = new QHBoxLayout;
    form->label_4 = named<QLabel>(this, "label_4");
    form->winSpinBox = factorBox(this, "winSpinBox", 2);
    form->label_5 = named<QLabel>(this, "label_5");
    form->drawSpinBox = factorBox(this, "drawSpinBox", 1);
    form->label_6 = named<QLabel>(this, "label_6");
    form->lossSpinBox = factorBox(this, "lossSpinBox", 0);
    formrows::add(
        factors, {form->label_4, form->winSpinBox, form->label_5, form->drawSpinBox, form->label_6, form->lossSpinBox});
    rows->addRow(form->label_3, factors);
    outer->addLayout(rows);

    form->buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    outer->addWidget(form->buttonBox);
}

// Sets texts only, so running it again for another language keeps the user's input.
void BookAddCurrentGameDialog::languageChange()
{
    setWindowTitle(tr("Add game to opening books"));
    form->label->setText(tr("Add to book:"));
    form->label_2->setText(tr("Add to length (ply):"));
    form->label_7->setText(tr("Result:"));
    form->resultComboBox->setItemText(0, tr("Win (White won)"));
    form->resultComboBox->setItemText(1, tr("Draw"));
    form->resultComboBox->setItemText(2, tr("Loss (Back won)"));
    form->label_3->setText(tr("Factors (for Polyglot):"));
    form->label_4->setText(tr("win:"));
    form->label_5->setText(tr("draw:"));
    form->label_6->setText(tr("loss:"));
}

void BookAddCurrentGameDialog::setupUI()
{
    // The range lets 0 be entered, but a length of 0 is marked as an error and disables OK.
    const bool badLength = form->lengthSpinBox->value() <= 0;
    form->lengthSpinBox->setStyleSheet(badLength ? errorStyleSheetString : QString());
    // One positive factor is enough: 2, 1, 0 is accepted, while 0, 0, 0 marks all three fields.
    const bool noFactor =
        form->winSpinBox->value() <= 0 && form->drawSpinBox->value() <= 0 && form->lossSpinBox->value() <= 0;
    for (QSpinBox* box : {form->winSpinBox, form->drawSpinBox, form->lossSpinBox})
        box->setStyleSheet(noFactor ? errorStyleSheetString : QString());
    form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!badLength && !noFactor);
}

// The first element is Black's weight, the second White's. With the default factors 2, 1, 0 a
// White win gives {0, 2, 0}, a draw {1, 1, 0} and a Black win {2, 0, 0}.
std::array<int, 3> BookAddCurrentGameDialog::sideFactors(int result, int win, int draw, int loss)
{
    switch (result) {
    case 1: return {loss, win, 0};    // White won
    case 3: return {win, loss, 0};    // Black won
    default: return {draw, draw, 0};
    }
}

// An empty string means that the game can be added. The null check must come first, as the later
// ones read the board.
QString BookAddCurrentGameDialog::refusal(const quorvel::BoardCore* board, const std::array<int, 3>& factors) const
{
    if (!board) return tr("There is no game on the main board");
    if (quorvel::plyCount(board) == 0) return tr("The game has no moves");
    if (!board->getStartingFen().empty()) return tr("The game does not start from the starting position");
    // setupUI cannot catch this, because it does not look at the result: win 0, draw 1, loss 0
    // enables OK, yet a White win then gives {0, 0, 0}.
    if (factors[0] + factors[1] == 0) return tr("The factors give this result's moves no weight");
    return QString();
}

void BookAddCurrentGameDialog::fail(const QString& reason)
{
    prompts::warning(nullptr, tr("Error"), tr("Cannot add the game to the opening book!"), reason);
}

void BookAddCurrentGameDialog::accept()
{
    const std::vector<quorvel::Book*> books = gameMng.bookMng.getEditableBooks(quorvel::chessVariant);
    const int index = form->bookComboBox->currentIndex();
    // An empty combo box has index -1. The upper bound covers a book list that has become shorter
    // since the dialog was filled.
    if (index < 0 || index >= static_cast<int>(books.size())) {
        fail(tr("There is not any editable book"));
        return;
    }
    const quorvel::BoardCore* board = boardSource ? boardSource() : nullptr;
    std::array<int, 3> factors = sideFactors(form->resultComboBox->currentIndex() + 1, form->winSpinBox->value(),
                                             form->drawSpinBox->value(), form->lossSpinBox->value());
    const QString why = refusal(board, factors);
    if (!why.isEmpty()) {
        fail(why);
        return;
    }
    // The same index + 1 that chose the factors, so the result and the weights handed to update
    // always agree.
    const auto result = static_cast<quorvel::ResultType>(form->resultComboBox->currentIndex() + 1);
    if (!books[static_cast<size_t>(index)]->update(board, form->lengthSpinBox->value(), result,
                                                    quorvel::ResultType::win, factors.data(), true)) {
        fail(tr("The book could not be written"));
        return;
    }
    // Reached only after a successful update; the dialog is closed first, then the confirmation
    // appears.
    QDialog::accept();
    prompts::information(nullptr, QString(), tr("Game added to the opening book!"));
}
