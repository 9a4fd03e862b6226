// The text a call raises, for the image tests: "<code> <message> [<path>]" for a file error,
// "<code> <message>" for another engine error, what() of any other exception, "no error" when none.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace imagetest {

inline std::string RaisedText(const std::function<void()>& call) {
    try {
        call();
    } catch (const FileError& error) {
        return std::to_string(error.GetError()) + " " + error.what() + " [" + error.GetPath() + "]";
    } catch (const KV_X& error) {
        return std::to_string(error.GetError()) + " " + error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

} // namespace imagetest
