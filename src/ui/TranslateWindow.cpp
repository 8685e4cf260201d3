/*
 * Translates a live window in place by walking the window and all objects below it. For each
 * control a list of text slots is built, each a key with a getter and a setter, and handle treats
 * them all alike: it finds the English source, sets the translation if asked to, and records both
 * on the control. The Remember pass only records and must run while the old language is still in
 * use; the Translate pass runs after the switch and starts from those records.
 */
#include "ui/TranslateWindow.h"

#include <functional>
#include <string_view>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>

#include "i18n/Translate.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

// Remember leaves the shown texts alone and only brings the records up to date; Translate also
// replaces them.
enum class Pass { Remember, Translate };

// One text of a control: how to read it and how to set it.
struct TextSlot {
    // Tells the texts of one control apart; it becomes part of the property name, so it must be
    // unique within the control and the same on every walk.
    QString Key;
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
};

// The source and the text last shown are kept in a property of the control
// under the slot's key; a text that differs from the one last shown was set
// since by the program, in the language then in use.
void handle(QObject* control, const TextSlot& slot, Pass pass) {
    // With the record {"Close", "Schließen"} and "Schließen" still shown, the source is "Close"
    // without any lookup. Had the program set another text since, the record would no longer match
    // and EnglishText would have to find the source.
    const QString shown = slot.Get();
    const QByteArray key = ("kavelText/" + slot.Key).toUtf8();
    const QStringList record = control->property(key.constData()).toStringList();
    QString english;
    if (record.size() == 2 && record[1] == shown)
        english = record[0];
    else
        english = ToQString(EnglishText(ToStdString(shown)));
    QString applied = shown;
    if (pass == Pass::Translate) {
        applied = ToQString(Translate(ToStdString(english)));
        // Setting an unchanged text is skipped, which spares the control needless change signals
        // and repaints.
        if (applied != shown) slot.Set(applied);
    }
    // Written in both passes. After Remember the second string is the text as shown, so the next
    // Translate pass finds a match and trusts the first.
    control->setProperty(key.constData(), QStringList{english, applied});
}

// Qt shows an action's caption as its hint when it has none of its own.
QString captionAsHint(QString caption) {
    // A single & marks the shortcut letter and goes, while a double one stands for a real
    // ampersand: "&Save As..." gives "Save As" and "Cut && Paste" gives "Cut & Paste".
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
    return caption.trimmed();
}

std::vector<TextSlot> actionSlots(QAction* action) {
    // A menu's own action carries the menu's title, which the menu handles.
    if (action->isSeparator() || action->menu()) return {};
    std::vector<TextSlot> texts{{QStringLiteral("text"), [action] { return action->text(); },
                                 [action](const QString& t) { action->setText(t); }}};
    // A hint equal to the one derived from the caption gets no slot: setting it would make it the
    // action's own, and it would stop following the caption.
    if (action->toolTip() != captionAsHint(action->text()))
        texts.push_back({QStringLiteral("toolTip"), [action] { return action->toolTip(); },
                         [action](const QString& t) { action->setToolTip(t); }});
    if (!action->statusTip().isEmpty())
        texts.push_back({QStringLiteral("statusTip"), [action] { return action->statusTip(); },
                         [action](const QString& t) { action->setStatusTip(t); }});
    return texts;
}

// The getters and setters hold plain pointers to the widget, so the slots must not outlive it;
// walk builds them, uses them and drops them before going on to the next control.
std::vector<TextSlot> widgetSlots(QWidget* widget) {
    std::vector<TextSlot> texts;
    const auto add = [&texts](const QString& key, std::function<QString()> get,
                              std::function<void(const QString&)> set) {
        texts.push_back({key, std::move(get), std::move(set)});
    };
    if (widget->isWindow())
        add(QStringLiteral("windowTitle"), [widget] { return widget->windowTitle(); },
            [widget](const QString& t) { widget->setWindowTitle(t); });
    add(QStringLiteral("toolTip"), [widget] { return widget->toolTip(); },
        [widget](const QString& t) { widget->setToolTip(t); });
    add(QStringLiteral("statusTip"), [widget] { return widget->statusTip(); },
        [widget](const QString& t) { widget->setStatusTip(t); });

    // A tool button with a default action shows that action's text, so it gets no text slot of its
    // own.
    auto* toolButton = qobject_cast<QToolButton*>(widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !(toolButton && toolButton->defaultAction()))
        add(QStringLiteral("text"), [button] { return button->text(); },
            [button](const QString& t) { button->setText(t); });
    if (auto* label = qobject_cast<QLabel*>(widget))
        add(QStringLiteral("text"), [label] { return label->text(); }, [label](const QString& t) { label->setText(t); });
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        add(QStringLiteral("title"), [group] { return group->title(); },
            [group](const QString& t) { group->setTitle(t); });
    if (auto* menu = qobject_cast<QMenu*>(widget))
        add(QStringLiteral("title"), [menu] { return menu->title(); }, [menu](const QString& t) { menu->setTitle(t); });
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        add(QStringLiteral("placeholder"), [edit] { return edit->placeholderText(); },
            [edit](const QString& t) { edit->setPlaceholderText(t); });
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        // The index is captured by value and is part of the key. If tabs are moved later, the
        // record under a key no longer matches the shown text, and handle looks the source up
        // again.
        for (int i = 0; i < tabs->count(); ++i) {
            add(QStringLiteral("tab%1").arg(i), [tabs, i] { return tabs->tabText(i); },
                [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            add(QStringLiteral("tabHint%1").arg(i), [tabs, i] { return tabs->tabToolTip(i); },
                [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    }
    // The items of an editable box get no slots, so entries typed there by the user are left
    // alone.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable()) {
        for (int i = 0; i < combo->count(); ++i)
            add(QStringLiteral("item%1").arg(i), [combo, i] { return combo->itemText(i); },
                [combo, i](const QString& t) { combo->setItemText(i, t); });
    }
    return texts;
}

// The captions of the standard buttons of message boxes and button rows,
// which Qt would show in English.
struct StandardButtonText {
    QDialogButtonBox::StandardButton Button;
    std::string_view English;
};

constexpr StandardButtonText kStandardButtons[] = {
    {QDialogButtonBox::Ok, TranslatableText("OK")},         {QDialogButtonBox::Cancel, TranslatableText("Cancel")},
    {QDialogButtonBox::Yes, TranslatableText("&Yes")},      {QDialogButtonBox::No, TranslatableText("&No")},
    {QDialogButtonBox::Close, TranslatableText("Close")},   {QDialogButtonBox::Apply, TranslatableText("Apply")},
};

// Sets the captions straight from the English table, without a record. The cast for message boxes
// works because Qt gives the shared buttons the same values in both enumerations.
void translateStandardButtons(QObject* control) {
    for (const StandardButtonText& standard : kStandardButtons) {
        QAbstractButton* button = nullptr;
        if (auto* row = qobject_cast<QDialogButtonBox*>(control))
            button = row->button(standard.Button);
        else if (auto* box = qobject_cast<QMessageBox*>(control))
            button = box->button(static_cast<QMessageBox::StandardButton>(standard.Button));
        // button() returns null for a standard button the box does not have.
        if (button) button->setText(UiText(standard.English));
    }
}

void walk(QWidget* window, Pass pass) {
    // findChildren searches all levels but leaves out the window itself, hence the prepend. Asking
    // for QObject rather than QWidget brings in the actions as well.
    QList<QObject*> controls = window->findChildren<QObject*>();
    controls.prepend(window);
    for (QObject* control : controls) {
        std::vector<TextSlot> texts;
        if (auto* action = qobject_cast<QAction*>(control))
            texts = actionSlots(action);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            texts = widgetSlots(widget);
        // Empty texts without a record are passed over, so controls that never had such a text
        // gain no property. One that was recorded and has been emptied since is still handled, so
        // its record keeps up.
        for (const TextSlot& slot : texts)
            if (!slot.Get().isEmpty() || control->property(("kavelText/" + slot.Key).toUtf8().constData()).isValid())
                handle(control, slot, pass);
        if (pass == Pass::Translate) translateStandardButtons(control);
    }
}

}  // namespace

void RememberWindowTexts(QWidget* window) { walk(window, Pass::Remember); }

// Qt's own widgets reset their standard texts to English on the change
// event, so the texts are translated after it.
void TranslateWindow(QWidget* window) {
    // sendEvent returns only after the event has been handled. A posted event would arrive after
    // the walk and undo its work.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &change);
    walk(window, Pass::Translate);
}

}  // namespace kavel
