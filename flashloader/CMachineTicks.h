#pragma once
// Runs a page machine's Tick() on the page's wx timer, with the timer running exactly while the
// machine wants ticks.

#include <wx/timer.h>

template <class Machine>
class CMachineTicks {
 public:
  CMachineTicks(wxTimer& timer, Machine& machine) : m_timer(timer), m_machine(machine) {}

  void Keep() {
    if (m_machine.TimerRunning() && !m_timer.IsRunning())
      m_timer.Start(Machine::kTickMs);
    else if (!m_machine.TimerRunning() && m_timer.IsRunning())
      m_timer.Stop();
  }

  void Tick() {
    // A message box shown from a tick runs its own event loop, in which the timer still fires.
    if (m_inTick) return;
    m_inTick = true;
    m_machine.Tick();
    m_inTick = false;
    Keep();
  }

 private:
  wxTimer& m_timer;
  Machine& m_machine;
  bool m_inTick = false;
};
