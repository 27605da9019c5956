#pragma once
// Puts each frame the browser engine delivers to a view on screen at once.
//
// Qt WebEngine's widget view hosts the engine's frames in a QQuickWidget, which
// renders its scene on a 5 ms timer after each update so as to batch many
// updates into one frame. The engine's frames arrive at most once per display
// frame, so here the wait only delays every page by some 5 ms.
//
// This relies on how Qt 6 builds that view (checked with Qt 6.4): the frame
// reaches a QQuickItem in the QQuickWidget's window through a queued call, and
// the widget then runs a 5 ms precise timer of its own. Whenever one of these is
// not found, nothing happens and Qt's own behaviour stays. Check it when Qt
// changes: bench/desktop measures Return -> first pixels.

class QWebEngineView;

namespace lexora {

// Once per view; lasts as long as the view.
void PresentFramesAtOnce(QWebEngineView* view);

}  // namespace lexora
