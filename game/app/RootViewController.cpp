/*
 * Passes a new GL surface size to the application, then runs an optional callback.
 */
#include "app/RootViewController.h"

#include "director/Director.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/device/GEEAGLView.h"

void RootViewController::didRotateFromInterfaceOrientation(int fromOrientation) {
    (void)fromOrientation;
    ge::GLView* glview = ge::Director::getInstance()->getOpenGLView();
    ge::GEEAGLView* surface = glview ? glview->getEAGLView() : nullptr;
    ge::Application* application = ge::Application::getInstance();
    if (surface && application) application->applicationScreenSizeChanged(surface->getWidth(), surface->getHeight());
    // Runs last, after the application has been told the size, and even when no surface or
    // application was found.
    if (_afterSizeChange) _afterSizeChange();
}
