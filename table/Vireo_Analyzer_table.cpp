/*
 * Runs the window that shows a level table in a grid and offers the menu commands on it. Commands
 * that replace table contents first ask about unsaved changes; file commands then get a name from
 * the chooser, hand the work to a function outside the class and pass its outcome to report(),
 * which shows warnings. The table's modified flag ties this together: it decides whether the
 * question is asked and whether the caption carries an asterisk, and only a successful load or
 * save clears it here. The constructor restores the window's placement, the destructor stores it,
 * and the first show loads the last table.
 */
#include "table/Vireo_Analyzer_table.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <optional>

#include "common/DesignPalette.h"
#include "common/WindowPlacement.h"
#include "table/LevelColumnFiles.h"
#include "table/QtFileChooser.h"
#include "table/QtTablePrinting.h"
#include "table/QtUnsavedChangesQuestion.h"
#include "table/TableFileDialogs.h"
#include "table/TableFiles.h"
#include "table/UserFolder.h"

namespace ws {
namespace {

// Stands in lastTableName_ for "no table file"; FormShow compares against it before trying to
// load.
const QString kNoTable = QStringLiteral("(none)");
// These keys are used for both reading and writing. Changing one makes the placement stored so far
// go unnoticed.
const QString kTopKey = QStringLiteral("TableFormTop");
const QString kLeftKey = QStringLiteral("TableFormLeft");
const QString kHeightKey = QStringLiteral("TableFormHeight");

// Pixels. The width is fixed: it fits the grid's columns and its scroll bar.
constexpr int kClientWidth = 736;
constexpr int kGridHeight = 346;
constexpr int kMinimumHeight = 200;
constexpr int kDesignedLeft = 10;
constexpr int kDesignedTop = 10;

// Added to the menu item's tag: tags 0 to 3 become the numbers 3 to 6 that ImportGeneratorColumn
// receives.
constexpr int kCapSetFieldOffset = 3;

// The names are given here explicitly, so reading and writing reach the same store whatever names
// the application object carries.
QSettings windowSettings() { return QSettings(QStringLiteral("Lindqvark"), QStringLiteral("Wheelsight")); }

}  // namespace

// A null chooser or question is replaced by the Qt dialog version with this window as its parent.
// The order of the body matters: the menu and status bar must exist before their height hints are
// added up, and readWindowSettings() comes last because it falls back on the size and position set
// before it.
TForm13::TForm13(LevelTable& table, Notifier& notifier, std::unique_ptr<FileChooser> chooser,
                 std::unique_ptr<UnsavedChangesQuestion> question, QWidget* parent)
    : QMainWindow(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      StringGridLevels(new LevelGridView(table, this)), table_(table), notifier_(notifier),
      chooser_(chooser ? std::move(chooser) : std::make_unique<QtFileChooser>(this)),
      question_(question ? std::move(question) : std::make_unique<QtUnsavedChangesQuestion>(this)),
      lastTableName_(kNoTable), caption_(QStringLiteral("Generator Levels (default)")) {
    setPalette(designPalette());
    // Sets the title at once; from here on the signal keeps it in step with the modified flag.
    updateCaption();
    connect(&table, &LevelTable::modifiedChanged, this, &TForm13::updateCaption);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setCentralWidget(StringGridLevels);
    buildMenu();
    LabelMeasured = new QLabel(this);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(LabelMeasured);

    setFixedWidth(kClientWidth);
    setMinimumHeight(kMinimumHeight);
    // The designed height is that of the grid alone, so the bars are added to keep the grid at 346
    // pixels.
    resize(kClientWidth, kGridHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    move(kDesignedLeft, kDesignedTop);
    readWindowSettings();
}

// The members and the base class still exist at this point, so position and height can be read.
TForm13::~TForm13() { writeWindowSettings(); }

// Hovering sends the hint out through statusTextChanged; an item with an empty hint thereby clears
// the text of the item before it. Caption and hint must be Latin-1, as they are converted with
// fromLatin1.
QAction* TForm13::addItem(QMenu& menu, const char* caption, const QKeySequence& shortcut, const char* hint) {
    QAction* item = menu.addAction(QString::fromLatin1(caption));
    item->setShortcut(shortcut);
    item->setStatusTip(QString::fromLatin1(hint));
    connect(item, &QAction::hovered, this, [this, item] { emit statusTextChanged(item->statusTip()); });
    return item;
}

void TForm13::buildMenu() {
    QMenu& file = *menuBar()->addMenu(QStringLiteral("&File"));
    LoadTable1 = addItem(file, "&Open Table", QKeySequence(Qt::CTRL | Qt::Key_O), "Open table from .VRA file (text-readable)");
    SaveTableas1 = addItem(file, "&Save Table as...", QKeySequence(Qt::CTRL | Qt::Key_S),
                           "Save complete table as .VRA file (text-readable)");
    file.addSeparator();
    ImportRefColumnText1 = addItem(file, "Import &Reference Column", {},
                                   "Import a text file containing 91 level values to Reference column");
    // The column travels with the action: the shared handler connected below reads it back and
    // passes it to ImportColumnText1Click.
    ImportRefColumnText1->setData(ColRef);
    ImportLevelsColumnText1 = addItem(file, "Import &Levels Column", {},
                                      "Import a text file containing 91 level values to Level column");
    ImportLevelsColumnText1->setData(ColLevel);
    ImportVireoGenerator1 = file.addMenu(QStringLiteral("Import &Vireo Generator..."));
    // The submenu's title has no hint of its own, so the previous item's text is cleared when it
    // is hovered.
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
    file.addSeparator();
    PrintTable1 = addItem(file, "&Print Table", QKeySequence(Qt::CTRL | Qt::Key_P), "");
    file.addSeparator();
    CloseTaperEditor1 = addItem(file, "&Close Table", QKeySequence(Qt::CTRL | Qt::Key_Q), "Close generator table window");

    QMenu& actions = *menuBar()->addMenu(QStringLiteral("&Actions"));
    CopytoReference1 = addItem(actions, "&Copy Levels to Reference", QKeySequence(Qt::CTRL | Qt::Key_R),
                               "Copy recorded and scaled levels to Reference column");
    ClearLevels1 = addItem(actions, "C&lear Levels", {}, "Set Levels column to 0");
    actions.addSeparator();
    ResetTable1 = addItem(actions, "&Reset to Default", QKeySequence(Qt::CTRL | Qt::Key_N), "Reset to factory defaults (reload)");

    // Without this the last hovered item's hint would stay after the menu has closed.
    for (QMenu* menu : {&file, ImportVireoGenerator1, &actions})
        connect(menu, &QMenu::aboutToHide, this, [this] { emit statusTextChanged(QString()); });

    // F10 opens the first menu, as Alt and a menu's letter do.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    // A shortcut works only when its action belongs to a widget; this one is in no menu, so the
    // window itself takes it.
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });

    // The order of this list decides the tags: the 1972 item is third, gets 2 and so imports with
    // the number 5. Reordering the list changes what the items import.
    int capSetTag = 0;
    for (QAction* item : {N1955ColumntoLevels1, N1961ColumntoLevels1, N1972ColumntoLevels1, RecappedCapSettoLevels1}) {
        item->setData(capSetTag++);
        connect(item, &QAction::triggered, this, [this, item] { ImportCapSettoLevels1Click(item->data().toInt()); });
    }
    for (QAction* item : {ImportRefColumnText1, ImportLevelsColumnText1})
        connect(item, &QAction::triggered, this, [this, item] { ImportColumnText1Click(item->data().toInt()); });
    connect(LoadTable1, &QAction::triggered, this, &TForm13::LoadTable1Click);
    connect(SaveTableas1, &QAction::triggered, this, &TForm13::SaveTableas1Click);
    connect(ExportScaledLevelsText1, &QAction::triggered, this, &TForm13::ExportScaledLevelsText1Click);
    connect(SaveReport1, &QAction::triggered, this, &TForm13::SaveReport1Click);
    connect(PrintTable1, &QAction::triggered, this, &TForm13::PrintTable1Click);
    connect(CloseTaperEditor1, &QAction::triggered, this, &TForm13::CloseTaperEditor1Click);
    connect(CopytoReference1, &QAction::triggered, this, &TForm13::CopytoReference1Click);
    connect(ClearLevels1, &QAction::triggered, this, &TForm13::ClearLevels1Click);
    connect(ResetTable1, &QAction::triggered, this, &TForm13::ResetTable1Click);
}

void TForm13::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, and must not count as the first show.
    if (event->spontaneous() || shownBefore_) return;
    // Set before the load, so that another show event arriving during it cannot start a second
    // one.
    shownBefore_ = true;
    FormShow();
}

// Only the first show loads the last table file: a later show after "Close Table" keeps what
// was measured or typed since. A file that cannot be loaded is forgotten, so that the next
// start does not try it again.
void TForm13::FormShow() {
    // The tests run from left to right: a file that no longer exists is passed over without a
    // warning, while one that exists but fails to load is reported by LoadStringGrid.
    if (lastTableName_ != kNoTable && QFileInfo(lastTableName_).isFile() && LoadStringGrid(lastTableName_)) return;
    lastTableName_ = kNoTable;
}

// A successful outcome can still carry a notice, so the two texts are tested separately and a
// failure may show both. The result lets callers go on only after success.
bool TForm13::report(const FileOutcome& outcome) {
    if (!outcome.ok()) notifier_.showWarning(outcome.warning);
    if (!outcome.notice.isEmpty()) notifier_.showWarning(outcome.notice);
    return outcome.ok();
}

bool TForm13::LoadStringGrid(const QString& fileName) {
    // The ws:: prefix is needed because this method hides the free function of the same name.
    if (!report(ws::LoadStringGrid(table_, fileName))) return false;
    // Reached only after a successful load; after a failure the flag is left to whatever the table
    // says.
    table_.setModified(false);
    return true;
}

// True means the command may go on. Answering Save is not enough by itself: if the file dialog is
// then cancelled or writing fails, saveTableAs() returns false and the command stops with the
// changes still unsaved.
bool TForm13::confirmDiscard(const QString& command) {
    if (!table_.isModified()) return true;
    const QString text = QStringLiteral("The table holds changes that have not been saved. Save them before %1?");
    switch (question_->ask(text.arg(command))) {
    case UnsavedChangesQuestion::Answer::Save:
        return saveTableAs();
    case UnsavedChangesQuestion::Answer::Discard:
        return true;
    case UnsavedChangesQuestion::Answer::Cancel:
        break;
    }
    return false;
}

// Keeps the full path in lastTableName_ but shows only the last part: "/tables/a.vra" gives
// "Generator Levels (a.vra)".
void TForm13::showFileInCaption(const QString& fileName) {
    lastTableName_ = fileName;
    caption_ = QStringLiteral("Generator Levels (%1)").arg(QFileInfo(fileName).fileName());
    updateCaption();
}

void TForm13::updateCaption() { setWindowTitle(table_.isModified() ? caption_ + QLatin1Char('*') : caption_); }

void TForm13::LoadTable1Click() {
    if (!confirmDiscard(QStringLiteral("opening another table"))) return;
    const QString fileName = chooser_->chooseFile(OpenTableDialog(UserFolder()));
    // After a cancelled dialog or a failed load the caption and the remembered name stay as they
    // were.
    if (fileName.isEmpty() || !LoadStringGrid(fileName)) return;
    showFileInCaption(fileName);
}

// Also serves confirmDiscard(), so true must mean that the file was really written. The modified
// flag is cleared only after that.
bool TForm13::saveTableAs() {
    const QString fileName = chooser_->chooseFile(SaveTableDialog(UserFolder()));
    if (fileName.isEmpty() || !report(SaveStringGrid(table_, fileName))) return false;
    table_.setModified(false);
    showFileInCaption(fileName);
    return true;
}

void TForm13::SaveTableas1Click() { saveTableAs(); }

void TForm13::ImportCapSettoLevels1Click(int tag) {
    if (!confirmDiscard(QStringLiteral("importing into it"))) return;
    const QString fileName = chooser_->chooseFile(GeneratorImportDialog(UserFolder()));
    if (fileName.isEmpty()) return;
    report(ImportGeneratorColumn(table_, tag + kCapSetFieldOffset, fileName));
}

// The result tells whether the question let the command go on, not whether anything was imported:
// a cancelled file dialog or a reported failure also returns true.
bool TForm13::ImportColumnText1Click(int tag) {
    if (!confirmDiscard(QStringLiteral("importing into it"))) return false;
    const QString fileName = chooser_->chooseFile(ColumnImportDialog(UserFolder()));
    if (!fileName.isEmpty()) report(ImportLevelColumn(table_, tag, fileName));
    return true;
}

// An export does not count as saving: the modified flag is not cleared here, so the question about
// unsaved changes still comes later.
void TForm13::ExportScaledLevelsText1Click() {
    const QString fileName = chooser_->chooseFile(ScaledExportDialog(UserFolder()));
    if (fileName.isEmpty()) return;
    report(ExportScaledLevels(table_, fileName));
}

void TForm13::SaveReport1Click() {
    // WriteReport is optional; when none is set the command ends before a file dialog opens.
    if (!WriteReport) return;
    const QString fileName = chooser_->chooseFile(ReportDialog(UserFolder()));
    if (fileName.isEmpty()) return;
    report(WriteReport(fileName));
}

void TForm13::ShowMeasuredStatus(const QString& text) { LabelMeasured->setText(text); }

void TForm13::PrintTable1Click() {
    // PrintConditions is optional too, and an empty text is passed without it. The ws:: prefix
    // selects the free function over this method.
    ws::PrintTable1Click(this, table_, PrintConditions ? PrintConditions() : QString(), notifier_);
}

// Only hides the window. The table keeps its contents, and shownBefore_ prevents a reload at the
// next show.
void TForm13::CloseTaperEditor1Click() { hide(); }

void TForm13::CopytoReference1Click() {
    // Either the signal is sent or the table copies directly, not both. Connecting anything to the
    // signal therefore hands over the whole job: a receiver that merely listens would leave the
    // levels uncopied.
    if (isSignalConnected(QMetaMethod::fromSignal(&TForm13::copyToReferenceRequested)))
        emit copyToReferenceRequested();
    else
        table_.copyLevelsToReference();
}

bool TForm13::ClearLevels1Click() {
    if (!confirmDiscard(QStringLiteral("clearing its levels"))) return false;
    table_.clearLevels();
    // Sent after the table was cleared, so receivers find the new state. Nothing is sent when the
    // question stopped the command.
    emit levelsCleared();
    return true;
}

bool TForm13::ResetTable1Click() {
    if (!confirmDiscard(QStringLiteral("resetting it to default"))) return false;
    table_.resetToDefault();
    // The same signal as for clearing, without arguments: receivers cannot tell the two commands
    // apart.
    emit levelsCleared();
    return true;
}

void TForm13::readWindowSettings() {
    QSettings settings = windowSettings();
    // A missing key and a value that is no number both give nothing, so each of the three settings
    // falls back separately.
    const auto stored = [&settings](const QString& key) -> std::optional<int> {
        bool ok = false;
        const int value = settings.value(key).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    const std::optional<int> left = stored(kLeftKey), top = stored(kTopKey), height = stored(kHeightKey);
    // One of the two coordinates is enough; the other then comes from the position the constructor
    // set.
    hasStoredPosition_ = left || top;
    const QPoint corner(left.value_or(x()), top.value_or(y()));
    // Stored values from another screen setup (or edited by hand) still give a window whose
    // title bar can be grabbed and whose bottom edge is on the screen.
    const QScreen* screen = QGuiApplication::screenAt(corner);
    // screenAt() gives null when the corner lies on no screen, for instance after a monitor was
    // removed.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    int clientHeight = height.value_or(this->height());
    if (screen != nullptr) clientHeight = HeightOnScreen(clientHeight, screen->availableGeometry());
    // Must come before the move, which uses size() to build the rectangle. size() leaves out the
    // window frame, so the title bar's height is added there.
    resize(width(), clientHeight);
    move(TitleBarOnScreen(QRect(corner, size() + QSize(0, kTitleBarHeight)), AvailableScreenAreas()));
}

// x() and y() include the window frame and height() does not, which matches what move() and
// resize() expect when the values are read back. The width is fixed and not stored.
void TForm13::writeWindowSettings() const {
    QSettings settings = windowSettings();
    settings.setValue(kTopKey, y());
    settings.setValue(kLeftKey, x());
    settings.setValue(kHeightKey, height());
}

}  // namespace ws
