#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QVBoxLayout;

namespace velmora {

class WeekView;
struct SlotDraft;

// The time-slot editor: adds slots to the shown program and changes them.
// Picking an existing name loads that slot, so saving it under a new name
// copies it. Held by ScheduleCommands, which opens it in add or modify mode
// and shows it modally.
class TfrmNewExe : public QDialog {
    Q_OBJECT
public:
    // `view` shows the program it edits and is told of every save; without
    // one (a window only filled, never saved from) nothing is told.
    explicit TfrmNewExe(QWidget *parent = nullptr, WeekView *view = nullptr);

    // Openers: reset the editor for the shown program in add mode, or load
    // slot `name` of it in modify mode. The caller shows the window. Throw on
    // database errors.
    void OpenForAdd();
    void OpenForModify(const QString &name);
    bool addMode() const;

    // Fills every list and resets the editor.
    void BasicSet();
    // The name list of the chosen program.
    void cmbExeChange();
    // Loads the slot whose name is the name text, if there is one.
    void cmbTimesliceChange();
    // The slot as the editor shows it.
    SlotDraft draft() const;
    // Writes the editor's slot as a new slot; the caller runs it in a
    // transaction.
    void SaveToExe();
    // The first refusal of the editor's content, empty when it may be saved:
    // name, times, weekday, zone, power circuit, item numbers, routing.
    QString refusal() const;

    bool ExeChanged = false;

    QLabel *Label32;
    QLabel *lblNameRule;
    QComboBox *cmbExe, *cmbTimeslice;
    QTimeEdit *dtstart, *dtend;
    QListWidget *clbWeek;
    QCheckBox *cbAll;
    QTabWidget *PageControl1;

    QListWidget *lbMusic;
    QPushButton *SpeedButton1, *SpeedButton3, *SpeedButton4, *SpeedButton8, *SpeedButton9, *SpeedButton10,
        *SpeedButton7;
    QCheckBox *cbCyc;
    QLabel *Label29, *Label33;

    QTableWidget *lvVs;
    QComboBox *ComboBox1;
    QPushButton *SpeedButton6;
    QLabel *Label5, *Label10;
    // The meanings of an item number's first digit "0", "1" and "2".
    std::array<QLabel *, 3> itemModeLabels{};

    std::array<QComboBox *, 16> cmbinput{}; // cmbinput01 … cmbinput16
    QGroupBox *rg;
    QButtonGroup *rgItems;
    QLabel *Label30, *Label31;

    QListWidget *clbFQ;
    QCheckBox *CheckBox9;
    QLabel *Label8;
    QListWidget *clbPower;
    QCheckBox *CheckBox10;
    QLabel *Label12;

    QPushButton *sbSave, *SpeedButton5;

public slots:
    void sbSaveClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton7Click();
    void SpeedButton6Click();
    void rgClick(int index);
    void cbAllClick();
    void CheckBox9Click();
    void CheckBox10Click();
    void SpeedButton5Click();
    void FormShow();
    // Offers to sync the host when a save happened since the last showing.
    void FormClose();

    // Closes the window the way every closing does, through FormClose.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts, top to bottom: the hint, the program, name and
    // times, the weekdays, then one builder per tab, the buttons, the wiring.
    void buildHead(QVBoxLayout *column);
    void buildWeekRow(QVBoxLayout *column);
    QWidget *buildMusicTab();
    QWidget *buildSourcesTab();
    QWidget *buildRoutingTab();
    QWidget *buildCheckTab(const char *labelName, const QString &hint, const char *listName, const char *boxName,
                           QLabel *&hintLabel, QListWidget *&list, QCheckBox *&all);
    void buildButtons(QVBoxLayout *column);
    void connectHandlers();

    void setNameText(const QString &name);
    void selectShownProgram();
    void resetForNext();
    void fillSources();
    void setModeCaptions(bool add);
    int selectedLine() const;
    // The quick choice "快速选择同一音源" shows the input every output has,
    // none when they differ.
    void showQuickChoice();
    void moveLine(int from, int to);
    QString programId() const;
    void save();
    // Asks before saving a slot that would drive the same outputs as another
    // slot of the program at the same time (`replaced` is the slot being
    // changed); false when the operator says no.
    bool overlapAccepted(const QString &replaced);
    // After a save: the main window marks today's slots and lists the program.
    void showChange();

    WeekView *view_;
};

} // namespace velmora
