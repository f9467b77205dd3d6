#pragma once
// Downloads an address into a file of the writable folder. The data goes into a temporary file
// beside the target and is renamed onto it only when complete, so the target is either the old
// file, absent, or the whole new download. A download larger than the cap
// (HttpLimits::maxDownloadBytes) fails. Missing folders of the target are created. A target
// outside the writable folder is refused. A content check, when set, sees the complete
// temporary file before the rename: data it refuses never takes the target's name.
// Success and error callbacks run on the main thread. Destroying the downloader abandons its
// running tasks: their callbacks never run and their temporary files are removed.
// Each task appears in the event stream as {"ev":"download","id":...,"url":<masked>} and its
// end as {"ev":"download","id":...,"result":"success"|"error"}.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

struct DownloadTask {
    std::string identifier;
    std::string url;
    std::string storagePath;
};

class FileDownloader {
  public:
    enum class ErrorCode { None, BadRequest, Network, HttpStatus, TooLarge, File, Abandoned, Content };

    using SuccessCallback = std::function<void(const DownloadTask&)>;
    using ErrorCallback =
        std::function<void(const DownloadTask&, ErrorCode code, const std::string& message)>;
    // Runs on the download worker with the path of the complete temporary file; false refuses
    // the data (ErrorCode::Content). Tasks keep the check that was set when they were created.
    using ContentCheck = std::function<bool(const std::string& path)>;

    FileDownloader();
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // Starts a task at once. A bad address or target reports an error on the main thread.
    void createDownloadFileTask(std::string_view url, std::string_view storagePath,
                                std::string_view identifier);

    void setOnSuccess(SuccessCallback callback);
    void setOnError(ErrorCallback callback);
    void setContentCheck(ContentCheck check);

    // Tasks of this downloader still running.
    int runningTasks() const;

    struct Shared;  // state the worker's callbacks keep alive after the downloader is gone

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace eng
