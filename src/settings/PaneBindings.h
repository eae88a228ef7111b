#pragma once

#include "viewmodel/ViewModel.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace pellora {

// Binds a check box or switch both ways to a truth-valued property of the view model: a click
// assigns the property (whose observer stores and reports it), and a change made anywhere else
// shows at once.
template <typename Getter, typename Setter, typename Signal>
void bindToggle(QAbstractButton *toggle, ViewModel &viewModel, Getter getter, Setter setter,
                Signal changed)
{
    toggle->setCheckable(true);
    toggle->setChecked((viewModel.*getter)());
    QObject::connect(toggle, &QAbstractButton::toggled, &viewModel,
                     [&viewModel, setter](bool checked) { (viewModel.*setter)(checked); });
    QObject::connect(&viewModel, changed, toggle, [toggle, &viewModel, getter] {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked((viewModel.*getter)());
    });
}

} // namespace pellora
