// Files moved off an editable disc for one build, and the project whose references follow them.
#pragma once

#include <map>
#include <memory>
#include <string>

class DREditor;

namespace Image {

// Original path to new path of every file a build moved or renamed before editing a disc, with an
// editor over the project whose references were re-pointed. The imager keeps one until the build
// ends; a failed build restores the references (Restore) so that the project names the files where
// they still are. One thread at a time.
class MovedFileList {
public:
    using MoveTable = std::map<std::string, std::string>;

    // Keeps its own editor over the project's tree; the tree must outlive the list.
    MovedFileList(const DREditor& project, MoveTable moves);
    MovedFileList(const MovedFileList&) = delete;
    MovedFileList& operator=(const MovedFileList&) = delete;
    // Restores; any error is ignored (a destructor reports nothing).
    ~MovedFileList();

    // Every move whose two paths lie on the same volume (the same drive text) is mapped back, new
    // path to original path, through the project's references (its session files included, saved
    // when changed); then the table is emptied, so a second call does nothing. A file that was
    // copied to another volume keeps its copy and the references to it. Errors of the walk pass
    // on and leave the table as it was.
    void Restore();

    // Empties the table without restoring: once the disc is being written the files are no longer
    // where the original paths name them.
    void Forget() noexcept { moves_.clear(); }

    const MoveTable& GetMoves() const noexcept { return moves_; }

private:
    std::unique_ptr<DREditor> project_;
    MoveTable moves_;
};

} // namespace Image
