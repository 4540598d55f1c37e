/*
 * Keeps a stack of screen ids and moves it by looking up events in the table of the screen on top.
 * Screens are registered first, then setRootScreen() starts the stack, and until then dispatch()
 * answers nothing. Each move changes the stack before show() emits, so receivers already see the
 * new current screen.
 */
#include "Navigator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNavigator, "brizzolan.navigator")

void Navigator::registerScreen(const QString& id, const Screen& screen) {
    m_screens.insert(id, screen);
}

bool Navigator::setRootScreen(const QString& id) {
    // An unknown id is refused before m_rootSet is set, so it does not use up the one allowed
    // call.
    if (m_rootSet || !m_screens.contains(id)) {
        return false;
    }
    m_rootSet = true;
    m_stack = {id};
    show(Push);
    return true;
}

bool Navigator::dispatch(const QString& event) {
    if (m_stack.isEmpty()) {
        return false;
    }
    const Screen& top = m_screens.value(m_stack.last());
    if (const auto target = top.pushEvents.constFind(event); target != top.pushEvents.cend()) {
        m_stack.append(*target);
        show(Push);
        return true;
    }
    // The size test keeps the root in place: on [loginScreen, homeScreen, settingsScreen]
    // "complete" uncovers homeScreen, but a lone root is never removed.
    if (!top.popEvent.isEmpty() && event == top.popEvent && m_stack.size() > 1) {
        m_stack.removeLast();
        show(Pop);
        return true;
    }
    qCInfo(lcNavigator) << "event" << event << "is not answered on" << m_stack.last();
    return false;
}

void Navigator::popToRoot() {
    if (m_stack.size() <= 1) {
        return;
    }
    m_stack = {m_stack.first()};
    show(Pop);
}

void Navigator::show(Transition transition) {
    // A copy, since a receiver of showScreen may navigate again and change the stack before this
    // function ends.
    const QString id = m_stack.last();
    qCInfo(lcNavigator) << (transition == Push ? "push" : "pop") << "->" << id;
    emit showScreen(id, m_screens.value(id).view, transition);
    emit currentScreenChanged();
}
