#pragma once
// Window messages of Logfetcher's main dialog.

enum LogfetcherMessageId : unsigned {
  // wParam 0: the serial worker ended; 1: the link thread has the link up.
  WM_PORT_STATE = 1932,
  // An owned text replaces the progress field; without one a "." is appended.
  WM_PROGRESS_INFO = 1933,
  // The receiver answered on its USB port: the speed box selects "current".
  WM_USB_LINK = 1934,
  // A box that a link or writer thread asked for, shown on the window thread (owned text).
  WM_THREAD_MESSAGE_BOX = 1943,
};
