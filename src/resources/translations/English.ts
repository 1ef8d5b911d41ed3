<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CourseImport</name>
    <message>
        <source>The course could not be stored: %1</source>
        <translation>The course could not be stored: %1</translation>
    </message>
    <message>
        <source>The course.json of %1 has no valid course key (lid and cid must be 24 hexadecimal digits each).</source>
        <translation>The course.json of %1 has no valid course key (lid and cid must be 24 hexadecimal digits each).</translation>
    </message>
    <message>
        <source>The course.json of %1 holds a text of %2 characters at %3; a name, description or page may have at most %4.</source>
        <translation>The course.json of %1 holds a text of %2 characters at %3; a name, description or page may have at most %4.</translation>
    </message>
    <message>
        <source>The course.json of %1 holds more than %2 values; a course description may hold at most %2.</source>
        <translation>The course.json of %1 holds more than %2 values; a course description may hold at most %2.</translation>
    </message>
    <message>
        <source>The course.json of %1 lists %2 items; a course may have at most %3.</source>
        <translation>The course.json of %1 lists %2 items; a course may have at most %3.</translation>
    </message>
    <message>
        <source>The course.json of %1 is damaged: %2.</source>
        <translation>The course.json of %1 is damaged: %2.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>The course.json of %1 is too large to be a course description.</translation>
    </message>
    <message>
        <source>The course.json of %1 lacks its course description (info must be an object and data a list).</source>
        <translation>The course.json of %1 lacks its course description (info must be an object and data a list).</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>The folder %1 holds no readable course.json, so it is not a course package.</source>
        <translation>The folder %1 holds no readable course.json, so it is not a course package.</translation>
    </message>
    <message>
        <source>The library could not be read: %1</source>
        <translation>The library could not be read: %1</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>it is not a JSON object</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error%1 in playing audio.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occured while playing the file.</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and instal the new version.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>This file requires a newer version of the app to be played.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occured while openning the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occured while reading the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occured while writing the file.</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occured.</translation>
    </message>
    <message>
        <source>DL Stalled.</source>
        <translation>The download servers sent nothing more of this file after many tries. Check your connection and try again.</translation>
    </message>
    <message>
        <source>DL Unverified.</source>
        <translation>This file does not match the publisher&apos;s copy, even after downloading it again. It will not be played; try again later or tell the publisher.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>Exam Server Error.</source>
        <translation>› Could not connect to the server.</translation>
    </message>
    <message>
        <source>Exam Time Up.</source>
        <translation>› The exam time is over.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› Correct answers: %1 of %2. The pass mark was not reached.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› Correct answers: %1 of %2. The pass mark was reached.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>› You can take the exam again in: %1</translation>
    </message>
    <message>
        <source>Rule Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Rule Prerequisite</source>
        <translation>Required for the following items</translation>
    </message>
    <message>
        <source>Rule Mark %1</source>
        <translation>Pass mark: %1%</translation>
    </message>
    <message>
        <source>Rule Time %1</source>
        <translation>Time limit: %1</translation>
    </message>
    <message>
        <source>Rule Retake %1</source>
        <translation>Retake after: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Hours</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Days</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program&apos;s database could not be opened. Make sure the program&apos;s data folder is accessible and the disk has free space, then start the program again.</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>No courses yet.</source>
        <translation>Your library is empty. Add a course folder to begin.</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;To add a file to the download list, right-click on it and select Add to Download List.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;To activate the scheduled download, set the start and end time of the download in the program settings.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>Download Now</translation>
    </message>
    <message>
        <source>Download Now Tip</source>
        <translation>Download the list now, outside the night download hours, until it is empty or paused.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>Default Output Device</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Farsi</source>
        <translation>Farsi</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Kurdi</source>
        <translation>Kurdish</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>The new language takes effect after the program restarts. Do you want to restart the program now?</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Resetting the program deletes all registered courses, but it wont delete the files. Are you sure to reset the program?</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Next Item</source>
        <translation>Play the Next Item When a Lesson Ends</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Download Whole Course</source>
        <translation>Download Whole Course</translation>
    </message>
    <message>
        <source>%1% done</source>
        <translation>%1% done</translation>
    </message>
    <message>
        <source>Continue: %1</source>
        <translation>Continue: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete %1?</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>The course of this file is no longer in the library.</source>
        <translation>The course of this file is no longer in the library.</translation>
    </message>
    <message>
        <source>The server sent nothing more of this file after many tries.</source>
        <translation>The server sent nothing more of this file after many tries.</translation>
    </message>
    <message>
        <source>The file does not match the publisher&apos;s copy.</source>
        <translation>The file does not match the publisher&apos;s copy.</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Slidebar</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalize</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Slidebar</translation>
    </message>
    <message>
        <source>No sound device: playing without sound</source>
        <translation>No sound device: playing without sound</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Downloaded: plays without the network.</source>
        <translation>Downloaded: plays without the network.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Add to Download List</source>
        <translation>Add to Download List</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Delete File</translation>
    </message>
    <message>
        <source>Checked: the same as the publisher&apos;s copy.</source>
        <translation>Checked: the same as the publisher&apos;s copy.</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>Back to Courses</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>Close Search</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>Error %1 occurred while accessing the database. Resetting the program may solve the problem.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>This course is no longer in the library.</source>
        <translation>This course is no longer in the library.</translation>
    </message>
</context>
<context>
    <name>PowerInhibit</name>
    <message>
        <source>A lesson is playing</source>
        <translation>A lesson is playing</translation>
    </message>
    <message>
        <source>A video is playing</source>
        <translation>A video is playing</translation>
    </message>
</context>
<context>
    <name>ArchiveImport</name>
    <message>
        <source>The library could not be read: %1</source>
        <translation>The library could not be read: %1</translation>
    </message>
</context>
<context>
    <name>CourseArchive</name>
    <message>
        <source>%1 MB are needed and %2 MB are free</source>
        <translation>%1 MB are needed and %2 MB are free</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place</source>
        <translation>%1 cannot be moved into place</translation>
    </message>
    <message>
        <source>%1 cannot be read as a course archive: %2</source>
        <translation>%1 cannot be read as a course archive: %2</translation>
    </message>
    <message>
        <source>%1 cannot be replaced</source>
        <translation>%1 cannot be replaced</translation>
    </message>
    <message>
        <source>%1 could not be unpacked into %2: %3</source>
        <translation>%1 could not be unpacked into %2: %3</translation>
    </message>
    <message>
        <source>%1 holds %2 twice.</source>
        <translation>%1 holds %2 twice.</translation>
    </message>
    <message>
        <source>%1 holds a device or another special file (%2); a course archive holds files and folders only.</source>
        <translation>%1 holds a device or another special file (%2); a course archive holds files and folders only.</translation>
    </message>
    <message>
        <source>%1 holds a link (%2); a course archive holds files and folders only.</source>
        <translation>%1 holds a link (%2); a course archive holds files and folders only.</translation>
    </message>
    <message>
        <source>%1 holds an entry that leads out of its package (%2).</source>
        <translation>%1 holds an entry that leads out of its package (%2).</translation>
    </message>
    <message>
        <source>%1 holds an entry with an absolute name (%2); the files of a course archive stay inside its package.</source>
        <translation>%1 holds an entry with an absolute name (%2); the files of a course archive stay inside its package.</translation>
    </message>
    <message>
        <source>%1 holds an entry without a name.</source>
        <translation>%1 holds an entry without a name.</translation>
    </message>
    <message>
        <source>%1 holds more than %2 entries, more than a course package has.</source>
        <translation>%1 holds more than %2 entries, more than a course package has.</translation>
    </message>
    <message>
        <source>%1 holds no course.json, so it is not a course package.</source>
        <translation>%1 holds no course.json, so it is not a course package.</translation>
    </message>
    <message>
        <source>%1 unpacks to more than %2 MB, more than a course package holds.</source>
        <translation>%1 unpacks to more than %2 MB, more than a course package holds.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>The course.json of %1 is too large to be a course description.</translation>
    </message>
    <message>
        <source>the archive changed while it was unpacked</source>
        <translation>the archive changed while it was unpacked</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>the folder %1 cannot be made</translation>
    </message>
    <message>
        <source>unpacking was stopped</source>
        <translation>unpacking was stopped</translation>
    </message>
</context>
<context>
    <name>PackageOpen</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>LFeedback</name>
    <message>
        <source>Muted</source>
        <translation>Muted</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>Volume %1%</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Speed %1</source>
        <translation>Speed %1</translation>
    </message>
    <message>
        <source>Forward %1 s, %2</source>
        <translation>+%1 s · %2</translation>
    </message>
    <message>
        <source>Back %1 s, %2</source>
        <translation>−%1 s · %2</translation>
    </message>
    <message>
        <source>Not downloaded yet</source>
        <translation>Not downloaded yet</translation>
    </message>
</context>
<context>
    <name>MKeys</name>
    <message>
        <source>Keys and Mouse</source>
        <translation>Keys and Mouse</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>Mouse</source>
        <translation>Mouse</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>10 seconds back or forward</source>
        <translation>10 seconds back or forward</translation>
    </message>
    <message>
        <source>Previous or next lesson</source>
        <translation>Previous or next lesson</translation>
    </message>
    <message>
        <source>Volume up or down</source>
        <translation>Volume up or down</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>Mute or unmute</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>Slower or faster</translation>
    </message>
    <message>
        <source>To the start or near the end</source>
        <translation>To the start or near the end</translation>
    </message>
    <message>
        <source>Previous or next chapter</source>
        <translation>Previous or next chapter</translation>
    </message>
    <message>
        <source>To 0% to 90% of the lesson</source>
        <translation>To 0% to 90% of the lesson</translation>
    </message>
    <message>
        <source>Full screen on or off</source>
        <translation>Full screen on or off</translation>
    </message>
    <message>
        <source>Leave full screen, close this card</source>
        <translation>Leave full screen, close this card</translation>
    </message>
    <message>
        <source>To the lists of the side bar</source>
        <translation>To the lists of the side bar</translation>
    </message>
    <message>
        <source>This card</source>
        <translation>This card</translation>
    </message>
    <message>
        <source>Media keys</source>
        <translation>Media keys</translation>
    </message>
    <message>
        <source>Play, pause, previous or next lesson, also from other windows</source>
        <translation>Play, pause, previous or next lesson, also from other windows</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>Double click</translation>
    </message>
    <message>
        <source>Middle click</source>
        <translation>Middle click</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>Wheel</translation>
    </message>
    <message>
        <source>Back and forward buttons</source>
        <translation>Back and forward buttons</translation>
    </message>
    <message>
        <source>Drag the picture</source>
        <translation>Drag the picture</translation>
    </message>
    <message>
        <source>Move the window</source>
        <translation>Move the window</translation>
    </message>
    <message>
        <source>Click on the seek bar</source>
        <translation>Click on the seek bar</translation>
    </message>
    <message>
        <source>Jump there, within the downloaded part</source>
        <translation>Jump there, within the downloaded part</translation>
    </message>
    <message>
        <source>Click on the time</source>
        <translation>Click on the time</translation>
    </message>
    <message>
        <source>Time played or time left</source>
        <translation>Time played or time left</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>Exam</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Row Description %1 %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Opens once %1 is passed.</source>
        <translation>Opens once %1 is passed.</translation>
    </message>
</context>
<context>
    <name>WSegHead</name>
    <message>
        <source>Section</source>
        <translation>Section</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
</context>
<context>
    <name>WQuestion</name>
    <message>
        <source>Question %1</source>
        <translation>Question %1</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Play now</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>Next: %1</translation>
    </message>
    <message>
        <source>Starts in %1 s</source>
        <translation>Starts in %1 s</translation>
    </message>
</context>
<context>
    <name>WFinished</name>
    <message>
        <source>Finished</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Not taken</source>
        <translation>Not taken</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Failed, retake in %1</source>
        <translation>Failed, retake in %1</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>%1 d %2</source>
        <translation>%1 d %2</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 of %2 done</translation>
    </message>
</context>
</TS>
