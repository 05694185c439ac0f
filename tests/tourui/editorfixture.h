#pragma once
// The match-list editor, backups and saved-tournament dialogs over the
// program's tournament manager: its playing file written into the test's
// folder, the saved-tournament list over that folder, and every message box
// answered (Yes, or No when told) and noted.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include <json/value.h>

#include "common/filehooks.h"
#include "core/base/jsonsavable.h"
#include "game/tourmng/tourfilemng.h"
#include "tourviewsfixture.h"

namespace tourediting {

struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Answers every message box that opens while it lives.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("qvgAnswered").toBool()) return;
            box->setProperty("qvgAnswered", true);
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            QAbstractButton* b = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
            if (!b) b = box->button(QMessageBox::Ok);
            if (b) {
                b->click();
            } else {
                box->reject();
            }
        });
        timer.start(5);
    }
    // The texts of the boxes, in order.
    QStringList texts() const
    {
        QStringList list;
        for (const Box& b : boxes) list << b.text;
        return list;
    }
    bool yes = true;
    std::vector<Box> boxes;
    QTimer timer;
};

class EditingFixture : public tourviews::ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        qvgtest::installFileHooks();
        tourMng.backupMng.setupBackup(quorvel::prefixPlayingJson, dir.path(), dir.path() + "/tourbk", 10, true);
        quorvel::tourFileMng.folder = dir.path();
        quorvel::tourFileMng.recordMap.clear();
        quorvel::tourFileMng.displayOrder.clear();
        tourMng.fileIdx = -1;
    }
    void TearDown() override
    {
        tourMng.saveMatchRecordCountdown = -1;
        tourMng.backupMng.name.clear();
        tourMng.backupMng.folder.clear();
        tourMng.fileIdx = -1;
        quorvel::tourFileMng.folder.clear();
        quorvel::tourFileMng.recordMap.clear();
        quorvel::tourFileMng.displayOrder.clear();
        ViewsFixture::TearDown();
    }

    std::string playingFilePath() const { return tourMng.backupMng.getMainJsonPath(); }

    // The number of records the file holds; -1 when it does not read.
    static int recordsInFile(const std::string& path)
    {
        Json::Value json;
        if (!quorvel::JsonSavable::loadFromJsonFile(path, json, false) || !json.isMember("recordList")) return -1;
        return static_cast<int>(json["recordList"].size());
    }

    static void complete(quorvel::MatchRecord* r, const std::vector<std::string>& moves)
    {
        r->state = quorvel::MatchRecord::completed;
        r->result = quorvel::Result(quorvel::ResultType::win, quorvel::ReasonType::mate);
        r->gameMoves = tourviews::playedMoves(moves);
        r->gameLen = static_cast<int32_t>(r->gameMoves.size());
    }

    // The row of the first record with these names and state; -1 when none.
    static int rowOf(const std::string& white, const std::string& black, int32_t state)
    {
        const auto rows = tourMng.getMatchRecordRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].players[1] == white && rows[i].players[0] == black && rows[i].state == state) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

}  // namespace tourediting
