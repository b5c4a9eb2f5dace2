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

// The system's words for an error code, in UTF-8 without the final full stop and line end.
std::string error_text(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string utf8;
  if (length != 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
  }
  LocalFree(text);
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ' || utf8.back() == '.')) {
    utf8.pop_back();
  }
  return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

// A pipe whose reader has closed it answers ERROR_NO_DATA or ERROR_BROKEN_PIPE (wine, on a
// POSIX pipe, ERROR_PIPE_NOT_CONNECTED).
StreamFailure failure_of(DWORD error) {
  const bool reader_gone = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
  return {reader_gone, error_text(error)};
}

// The standard input handle: a file, a pipe or the console, read as bytes.
class HandleInput final : public InputStream {
 public:
  explicit HandleInput(HANDLE handle) : handle_(handle) {}

  std::size_t read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    if (ReadFile(handle_, buffer, static_cast<DWORD>(size), &got, nullptr)) return got;
    const DWORD error = GetLastError();
    // A pipe whose writer has closed it is the end of the input.
    if (error != ERROR_BROKEN_PIPE) failure_ = failure_of(error);
    return 0;
  }
  bool ready() override {
    switch (GetFileType(handle_)) {
      case FILE_TYPE_DISK:
        return true;
      case FILE_TYPE_PIPE: {
        DWORD available = 0;
        // A pipe that cannot be peeked at counts as waiting: the answers go out first.
        return PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr) && available != 0;
      }
      default:
        return false;  // the console, or an unknown handle: the answers go out before waiting
    }
  }
  std::optional<StreamFailure> failure() const override { return failure_; }

 private:
  HANDLE handle_;
  std::optional<StreamFailure> failure_;
};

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

  std::optional<StreamFailure> failure() const override { return failure_; }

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
    if (pending_.empty() || failure_) {
      pending_.clear();
      return;
    }
    if (console_) {
      write_console(pending_);
    } else {
      write_file(pending_);
    }
    pending_.clear();
  }

 private:
  // True when a write took something; otherwise the stream has failed, and takes nothing more.
  // `written` is read only after the call that fills it has run.
  bool went_through(BOOL succeeded, const DWORD& written) {
    if (succeeded && written != 0) return true;
    failure_ = failure_of(succeeded ? ERROR_WRITE_FAULT : GetLastError());
    return false;
  }
  void write_console(const std::string& utf8) {
    const int length = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), length)));
    DWORD done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      if (!went_through(WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr),
                        written)) {
        return;
      }
      done += written;
    }
  }
  void write_file(const std::string& bytes) {
    DWORD done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      if (!went_through(WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr),
                        written)) {
        return;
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
  std::optional<StreamFailure> failure_;
};

}  // namespace

int run_command_line_program(int argc, char** argv) {
  const HANDLE output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool colours = colours_wanted(is_console(output_handle), std::getenv("NO_COLOR"), std::getenv("TERM"));
  HandleStream output(output_handle, colours);
  HandleStream error(GetStdHandle(STD_ERROR_HANDLE), false);
  HandleInput input(GetStdHandle(STD_INPUT_HANDLE));
  return run_command_line_on(argc, argv, {input, output, error});
}

}  // namespace qv
