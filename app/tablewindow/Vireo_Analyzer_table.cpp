// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/Vireo_Analyzer_table.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <optional>

#include "common/DesignPalette.h"
#include "common/WindowPlacement.h"
#include "app/tablewindow/QtEditMenu.h"
#include "app/dialogs/QtFileChooser.h"
#include "app/dialogs/QtQuestions.h"
#include "app/tablewindow/QtReportDetailsDialog.h"
#include "app/tablewindow/QtTablePrinting.h"
#include "app/dialogs/QtUnsavedChangesQuestion.h"

namespace ws {
namespace {

// Pixels. The designed width fits the grid's columns and its scroll bar.
constexpr int kClientWidth = 736;
// Height of the central grid alone; the constructor adds the menu bar and the status bar to it.
constexpr int kGridHeight = 346;
constexpr int kMinimumHeight = 200;
// Also the lower limit in placeAt when the window is narrowed to fit the screen.
constexpr int kMinimumWidth = 300;
constexpr int kDesignedLeft = 10;
constexpr int kDesignedTop = 10;

}  // namespace

// The grid is built from the parameter, not from table_: StringGridLevels is declared before
// table_ in the class, so table_ is not yet bound at that moment. In the body, the menu and status
// bar must exist before the window is sized from their heights, and placeAt comes last because it
// falls back on the designed position and size.
TForm13::TForm13(TableDocument& document, const WindowPlace& place, QWidget* parent)
    : QMainWindow(parent),
      StringGridLevels(new LevelGridView(document.table(), this)), document_(document), table_(document.table()) {
    // What useDialogs returns is kept, since the destructor needs it to withdraw these dialogs.
    ownDialogs_ = document_.useDialogs({std::make_unique<QtFileChooser>(this),
                                        std::make_unique<QtUnsavedChangesQuestion>(this),
                                        std::make_unique<QtOpenAnywayQuestion>(this)});
    setPalette(designPalette());
    // The signals connected below report only later changes, so the first caption is set here.
    updateCaption();
    connect(&table_, &LevelTable::modifiedChanged, this, &TForm13::updateCaption);
    // Undoing an Open Table names the earlier file again.
    connect(&table_, &LevelTable::fileNameChanged, this, &TForm13::updateCaption);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setCentralWidget(StringGridLevels);
    buildMenu();
    LabelMeasured = new QLabel(this);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(LabelMeasured);

    // As wide as designed where the screen has room; narrower on a small screen, where the
    // columns right of the view scroll into it.
    setMaximumWidth(kClientWidth);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kClientWidth, kGridHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // Sets the x() and y() that placeAt uses for a coordinate the settings lack.
    move(kDesignedLeft, kDesignedTop);
    placeAt(place);
}

// The document outlives the window, and the dialogs were made with this window as their parent;
// they are withdrawn while it still exists.
TForm13::~TForm13() { document_.dropDialogs(ownDialogs_); }
QAction* TForm13::addItem(QMenu& menu, const char* caption, const QKeySequence& shortcut, const char* hint) {
    QAction* item = menu.addAction(QString::fromLatin1(caption));
    // An empty key sequence leaves the item without a shortcut.
    item->setShortcut(shortcut);
    item->setStatusTip(QString::fromLatin1(hint));
    showHintOf(item);
    return item;
}

// The tip is read when the item is hovered, so one set or changed after this call is still shown.
// The connection ends when the item is deleted, so the captured pointer is not used after that,
// which matters for the recent files that are rebuilt.
void TForm13::showHintOf(QAction* item) {
    connect(item, &QAction::hovered, this, [this, item] { emit statusTextChanged(item->statusTip()); });
}

void TForm13::buildMenu() {
    QMenu& file = *menuBar()->addMenu(QStringLiteral("&File"));
    LoadTable1 = addItem(file, "&Open Table", QKeySequence(Qt::CTRL | Qt::Key_O), "Open table from .VRA file (text-readable)");
    OpenRecent1 = file.addMenu(QStringLiteral("Ope&n Recent"));
    // A submenu's own entry has no hint; without this the hint of the item passed before would
    // stay in the status line.
    connect(OpenRecent1->menuAction(), &QAction::hovered, this, [this] { emit statusTextChanged(QString()); });
    // Built again each time it opens: a file may have gone since.
    connect(OpenRecent1, &QMenu::aboutToShow, this, &TForm13::fillRecentMenu);
    fillRecentMenu();
    SaveTable1 = addItem(file, "&Save Table", QKeySequence(Qt::CTRL | Qt::Key_S),
                         "Save the table to the file it was opened from or last saved to");
    SaveTableas1 = addItem(file, "Save Table &as...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                           "Save complete table as .VRA file (text-readable)");
    file.addSeparator();
    ImportRefColumnText1 = addItem(file, "Import &Reference Column", {},
                                   "Import a text file containing 91 level values to Reference column");
    // Read back as the tag when the item is triggered, so both column imports can share one
    // handler.
    ImportRefColumnText1->setData(ColRef);
    ImportLevelsColumnText1 = addItem(file, "Import &Levels Column", {},
                                      "Import a text file containing 91 level values to Level column");
    ImportLevelsColumnText1->setData(ColLevel);
    ImportVireoGenerator1 = file.addMenu(QStringLiteral("Import &Vireo Generator..."));
    connect(ImportVireoGenerator1->menuAction(), &QAction::hovered, this, [this] { emit statusTextChanged(QString()); });
    N1955ColumntoLevels1 = addItem(*ImportVireoGenerator1, "1&955 Generator CapSet ", {}, "");
    N1961ColumntoLevels1 = addItem(*ImportVireoGenerator1, "19&61 Generator CapSet ", {}, "");
    N1972ColumntoLevels1 = addItem(*ImportVireoGenerator1, "19&72 Generator CapSet ", {}, "");
    RecappedCapSettoLevels1 = addItem(*ImportVireoGenerator1, "&Recapped Generator CapSet ", {}, "");
    file.addSeparator();
    ExportScaledLevelsText1 = addItem(file, "&Export Scaled Levels Column...", {},
                                      "Create a text File containing Scaled Levels column");
    SaveReport1 = addItem(file, "Save Repor&t...", {},
                          "Save the generator report of this run: levels, pitch, leakage and flags (CSV or PDF)");
    ReportDetails1 = addItem(file, "Report &Details...", {},
                             "The organ, its owner, the place, the technician and the date the report names");
    file.addSeparator();
    PrintTable1 = addItem(file, "&Print Table", QKeySequence(Qt::CTRL | Qt::Key_P), "");
    file.addSeparator();
    CloseTaperEditor1 = addItem(file, "&Close Table", QKeySequence(Qt::CTRL | Qt::Key_Q), "Close generator table window");

    // These items are not made by addItem, so their hints have to be connected separately.
    const EditMenu edit = AddEditMenu(*menuBar(), table_);
    Undo1 = edit.Undo1;
    Redo1 = edit.Redo1;
    showHintOf(Undo1);
    showHintOf(Redo1);

    QMenu& actions = *menuBar()->addMenu(QStringLiteral("&Actions"));
    CopytoReference1 = addItem(actions, "&Copy Levels to Reference", QKeySequence(Qt::CTRL | Qt::Key_R),
                               "Copy recorded and scaled levels to Reference column (can be undone)");
    ClearLevels1 = addItem(actions, "C&lear Levels", {}, "Set Levels column to 0");
    actions.addSeparator();
    ResetTable1 = addItem(actions, "&Reset to Default", QKeySequence(Qt::CTRL | Qt::Key_N), "Reset to factory defaults (reload)");

    // Closing a menu hovers no other item, so the last hint is cleared here.
    for (QMenu* menu : {&file, OpenRecent1, ImportVireoGenerator1, edit.menu, &actions})
        connect(menu, &QMenu::aboutToHide, this, [this] { emit statusTextChanged(QString()); });

    // F10 opens the first menu, as Alt and a menu's letter do.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    // Belonging to the window makes the shortcut work although the action is in no menu.
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });

    int capSetTag = 0;
    // The order of this list sets the tags: 1955 gets 0, 1961 gets 1, 1972 gets 2 and recapped
    // gets 3. Reordering it would import a different cap set from the one the caption names.
    for (QAction* item : {N1955ColumntoLevels1, N1961ColumntoLevels1, N1972ColumntoLevels1, RecappedCapSettoLevels1}) {
        item->setData(capSetTag++);
        connect(item, &QAction::triggered, this, [this, item] { ImportCapSettoLevels1Click(item->data().toInt()); });
    }
    for (QAction* item : {ImportRefColumnText1, ImportLevelsColumnText1})
        connect(item, &QAction::triggered, this, [this, item] { ImportColumnText1Click(item->data().toInt()); });
    connect(LoadTable1, &QAction::triggered, this, &TForm13::LoadTable1Click);
    connect(SaveTable1, &QAction::triggered, this, &TForm13::SaveTable1Click);
    connect(SaveTableas1, &QAction::triggered, this, &TForm13::SaveTableas1Click);
    connect(ExportScaledLevelsText1, &QAction::triggered, this, &TForm13::ExportScaledLevelsText1Click);
    connect(SaveReport1, &QAction::triggered, this, &TForm13::SaveReport1Click);
    connect(ReportDetails1, &QAction::triggered, this, &TForm13::ReportDetails1Click);
    connect(PrintTable1, &QAction::triggered, this, &TForm13::PrintTable1Click);
    connect(CloseTaperEditor1, &QAction::triggered, this, &TForm13::CloseTaperEditor1Click);
    connect(CopytoReference1, &QAction::triggered, this, &TForm13::CopytoReference1Click);
    connect(ClearLevels1, &QAction::triggered, this, &TForm13::ClearLevels1Click);
    connect(ResetTable1, &QAction::triggered, this, &TForm13::ResetTable1Click);
}

void TForm13::fillRecentMenu() {
    // Deletes the earlier items that belong to this menu, and their connections with them, so
    // repeated openings do not pile up entries.
    OpenRecent1->clear();
    int number = 0;
    const QStringList recentTables = document_.recentTables();
    for (const QString& fileName : recentTables) {
        // "&1 organ.vra": the digit is the item's key; an "&" in the name stays an "&".
        const QString name = QFileInfo(fileName).fileName().replace(QStringLiteral("&"), QStringLiteral("&&"));
        // The name is inserted last, so a "%1" within a file name is not taken for a place marker.
        QAction* item = OpenRecent1->addAction(QStringLiteral("&%1 %2").arg(++number).arg(name));
        item->setStatusTip(QDir::toNativeSeparators(fileName));
        item->setEnabled(QFileInfo(fileName).isFile());
        showHintOf(item);
        // The name is captured by value, because the list it comes from is gone when the item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, fileName] { document_.openTable(fileName); });
    }
    OpenRecent1->addSeparator();
    QAction* clear = OpenRecent1->addAction(QStringLiteral("&Clear Menu"));
    // The list counts here, not the files: with every file missing, the menu can still be cleared.
    clear->setEnabled(!recentTables.isEmpty());
    connect(clear, &QAction::hovered, this, [this] { emit statusTextChanged(QString()); });
    connect(clear, &QAction::triggered, &document_, &TableDocument::clearRecentTables);
}

// Builds the caption anew from the table's state, so it can serve both signals. A changed table
// from "organs/organ.vra" gives "Generator Levels (organ.vra)*"; an unchanged one without a file
// gives "Generator Levels (default)".
void TForm13::updateCaption() {
    const QString file = table_.fileName();
    const QString caption = QStringLiteral("Generator Levels (%1)")
                                .arg(file.isEmpty() ? QStringLiteral("default") : QFileInfo(file).fileName());
    setWindowTitle(table_.isModified() ? caption + QLatin1Char('*') : caption);
}

void TForm13::LoadTable1Click() { document_.openTableFromDialog(); }

void TForm13::SaveTable1Click() { document_.saveTable(); }

void TForm13::SaveTableas1Click() { document_.saveTableAs(); }

void TForm13::ImportCapSettoLevels1Click(int tag) { document_.importCapSet(tag); }

bool TForm13::ImportColumnText1Click(int tag) { return document_.importColumn(tag); }

void TForm13::ExportScaledLevelsText1Click() { document_.exportScaledLevels(); }

void TForm13::SaveReport1Click() {
    // An unset function is tested first, so the user is not asked for a file that nothing could
    // write.
    if (WriteReport) document_.saveReport(WriteReport);
}

void TForm13::ReportDetails1Click() {
    // Cancel gives an empty optional, and the table is then not touched.
    if (const std::optional<ReportDetails> edited = QtReportDetailsDialog::edit(this, table_.reportDetails()))
        table_.setReportDetails(*edited);
}

void TForm13::ShowMeasuredStatus(const QString& text) { LabelMeasured->setText(text); }

void TForm13::PrintTable1Click() {
    // The ws:: is needed: inside this method the plain name finds the member itself, which hides
    // the free function. An unset PrintConditions would throw if called, so an empty line is
    // passed instead.
    ws::PrintTable1Click(this, table_, PrintConditions ? PrintConditions() : QString(), document_.notifier());
}

// The window is only hidden, so its position, its menus and the table remain for the next showing.
void TForm13::CloseTaperEditor1Click() { hide(); }

// Exactly one of the two ways runs. Copying here as well when a handler is connected would do the
// command twice.
void TForm13::CopytoReference1Click() {
    if (isSignalConnected(QMetaMethod::fromSignal(&TForm13::copyToReferenceRequested)))
        emit copyToReferenceRequested();
    else
        table_.copyLevelsToReference();
}

bool TForm13::ClearLevels1Click() { return document_.clearLevels(); }

bool TForm13::ResetTable1Click() { return document_.resetToDefault(); }

// Applies a stored place, each missing value falling back on the window's present one. Size is
// settled before position, because the final move needs the resulting size to judge what fits.
void TForm13::placeAt(const WindowPlace& place) {
    // Tests whether a value is present, not what it is: a stored 0 counts as a position, and one
    // coordinate is enough.
    hasStoredPosition_ = place.left || place.top;
    const QPoint corner(place.left.value_or(x()), place.top.value_or(y()));
    // Stored values from another screen setup (or edited by hand) still give a window whose
    // title bar can be grabbed and whose bottom edge is on the screen.
    const QScreen* screen = QGuiApplication::screenAt(corner);
    // A corner outside all screens is measured against the primary one. With no screen at all, the
    // sizes stay unfitted.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    int clientHeight = place.height.value_or(this->height());
    int clientWidth = width();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        clientHeight = HeightOnScreen(clientHeight, area);
        // Beside a window on a small screen it was narrowed to fit; so it opens again.
        clientWidth = std::clamp(area.right() + 1 - corner.x(), minimumWidth(), clientWidth);
    }
    resize(clientWidth, clientHeight);
    // size() leaves out the frame, so the title bar's height is added before the rectangle is
    // fitted to the screens.
    move(TitleBarOnScreen(QRect(corner, size() + QSize(0, kTitleBarHeight)), AvailableScreenAreas()));
}

// The order is top, left, height. The width is not kept, so placeAt works it out again from the
// designed width and the screen.
WindowPlace TForm13::place() const { return WindowPlace{y(), x(), height()}; }

}  // namespace ws
