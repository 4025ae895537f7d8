#pragma once
// A picture of a window as the screen shows it, saved as PNG for a person to look at.

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline void SaveScreenshot(wxWindow& window, const std::string& path) {
  wxScreenDC screen;
  wxRect rect = window.GetScreenRect();
  wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
  memory.SelectObject(wxNullBitmap);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG));
  std::printf("screenshot: %s\n", std::filesystem::weakly_canonical(path).c_str());
}
