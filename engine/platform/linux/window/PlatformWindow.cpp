/*
 * Ties a window to the root view of its controller: the view learns its window once the window is
 * visible and a controller with a view is set, and loses it when the controller is replaced.
 */
#include "platform/linux/window/PlatformWindow.h"

#include "platform/linux/window/PlatformViewController.h"

namespace ge {

PlatformViewController::~PlatformViewController() { setView(nullptr); }

void PlatformViewController::setView(PlatformView* view) {
    // Retained before the release, so setting the same view again cannot destroy it.
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}

PlatformWindow::~PlatformWindow() { setRootViewController(nullptr); }

void PlatformWindow::setRootViewController(PlatformViewController* controller) {
    if (controller == _rootViewController) return;
    PlatformViewController* old = _rootViewController;
    _rootViewController = controller;
    if (old) {
        // Detached first, since deleting the controller releases its view.
        if (PlatformView* view = old->getView()) view->setWindow(nullptr);
        delete old;
    }
    if (_visible && controller && controller->getView()) controller->getView()->setWindow(this);
}

void PlatformWindow::makeKeyAndVisible() {
    _visible = true;
    if (_rootViewController && _rootViewController->getView()) {
        PlatformView* view = _rootViewController->getView();
        view->setWindow(this);
        view->setNeedsLayout();
    }
}

}  // namespace ge
