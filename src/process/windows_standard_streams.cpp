#include <windows.h>

#include <cstdlib>
#include <string>

#include "process/standard_streams.h"

namespace qv {

namespace {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// A standard handle. In a console the text goes out as UTF-16 through WriteConsoleW, which shows
// every character whatever the console's code page, and colours are console attributes;
// redirected to a file or pipe it is the UTF-8 bytes themselves.
class HandleStream final : public OutputStream {
 public:
  HandleStream(HANDLE handle, bool colours) : handle_(handle), console_(is_console(handle)) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    colours_ = colours && console_ && GetConsoleScreenBufferInfo(handle_, &info) != 0;
    own_attributes_ = info.wAttributes;
  }
  ~HandleStream() override {
    default_colour();
    flush();
  }

  void write(std::string_view utf8) override {
    pending_ += utf8;
    if (pending_.size() >= 1 << 16) flush();
  }
  void set_colour(std::int32_t colour) override {
    if (!colours_ || colour == colour_) return;
    flush();
    SetConsoleTextAttribute(handle_, static_cast<WORD>((own_attributes_ & 0xF0) | (colour & 15)));
    colour_ = colour;
  }
  void default_colour() override {
    if (colour_ < 0) return;
    flush();
    SetConsoleTextAttribute(handle_, own_attributes_);
    colour_ = -1;
  }
  void flush() override {
    if (pending_.empty()) return;
    if (console_) {
      write_console(pending_);
    } else {
      write_file(pending_);
    }
    pending_.clear();
  }

 private:
  void write_console(const std::string& utf8) {
    const int length = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), length)));
    DWORD done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
          written == 0) {
        return;
      }
      done += written;
    }
  }
  void write_file(const std::string& bytes) {
    DWORD done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
          written == 0) {
        return;  // a closed pipe: what is left is lost, as with any tool
      }
      done += written;
    }
  }

  HANDLE handle_;
  bool console_;
  bool colours_ = false;
  WORD own_attributes_ = 7;
  std::int32_t colour_ = -1;
  std::string pending_;
};

}  // namespace

int run_command_line_program(int argc, char** argv) {
  const HANDLE output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  HandleStream output(output_handle, colours_wanted(is_console(output_handle), std::getenv("NO_COLOR")));
  HandleStream error(GetStdHandle(STD_ERROR_HANDLE), false);
  return run_command_line_on(argc, argv, output, error);
}

}  // namespace qv
