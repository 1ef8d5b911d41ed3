<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ku" sourcelanguage="en">
<context>
    <name>CourseImport</name>
    <message>
        <source>The course could not be stored: %1</source>
        <translation>خولەکە پاشەکەوت نەکرا: %1</translation>
    </message>
    <message>
        <source>The course.json of %1 has no valid course key (lid and cid must be 24 hexadecimal digits each).</source>
        <translation>فایلی course.json ـی %1 کلیلی دروستی خولی تێدا نییە (lid و cid هەر یەکەیان دەبێت ٢٤ ژمارەی شانزدەیی بن).</translation>
    </message>
    <message>
        <source>The course.json of %1 holds a text of %2 characters at %3; a name, description or page may have at most %4.</source>
        <translation>فایلی course.json ـی %1 لە %3 دەقێکی %2 پیتی تێدایە؛ ناو، وەسف یان پەڕە دەتوانێت لانیزۆر %4 پیتی هەبێت.</translation>
    </message>
    <message>
        <source>The course.json of %1 holds more than %2 values; a course description may hold at most %2.</source>
        <translation>فایلی course.json ـی %1 زیاتر لە %2 بەهای تێدایە؛ وەسفی خولێک دەتوانێت لانیزۆر %2 بەهای هەبێت.</translation>
    </message>
    <message>
        <source>The course.json of %1 lists %2 items; a course may have at most %3.</source>
        <translation>فایلی course.json ـی %1 %2 بڕگەی تێدایە؛ خولێک دەتوانێت لانیزۆر %3 بڕگەی هەبێت.</translation>
    </message>
    <message>
        <source>The course.json of %1 is damaged: %2.</source>
        <translation>فایلی course.json ـی %1 تێکچووە: %2.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>فایلی course.json ـی %1 زۆر گەورەترە لەوەی وەسفی خولێک بێت.</translation>
    </message>
    <message>
        <source>The course.json of %1 lacks its course description (info must be an object and data a list).</source>
        <translation>فایلی course.json ـی %1 وەسفی خولەکەی تێدا نییە (info دەبێت ئۆبجێکت بێت و data لیست).</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>بوخچەی %1 بوونی نییە.</translation>
    </message>
    <message>
        <source>The folder %1 holds no readable course.json, so it is not a course package.</source>
        <translation>بوخچەی %1 هیچ فایلێکی course.json ـی خوێندراوەی تێدا نییە، بۆیە پاکێجی خول نییە.</translation>
    </message>
    <message>
        <source>The library could not be read: %1</source>
        <translation>کتێبخانەکە نەخوێندرایەوە: %1</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>ئۆبجێکتی JSON نییە</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>داگرتنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>لە کاتی لێدانی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانە نوێیەکە دابگرە و دایبمەزرێنە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>ئەم فایلە هێشتا بە تەواوی بار نەکراوە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە بار نەکراوە یان بڵاوکەرەوە لە ڕاژەکارەکە سڕیویەتییەوە.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>بۆ لێدانی ئەم فایلە وەشانێکی نوێتری بەرنامەکە پێویستە.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>ڕێنمایی هەڵە</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>لە کاتی خوێندنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت شوێن لە درایڤی %1 بەتاڵ بکەرەوە.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>چوون بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>داگرتنەوە</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەیەکی نەناسراو (%1-%2) ڕوویدا.</translation>
    </message>
    <message>
        <source>DL Stalled.</source>
        <translation>ڕاژەکارەکانی داگرتن دوای چەندین هەوڵ هیچی تری ئەم فایلەیان نەنارد. پەیوەندییەکەت بپشکنە و دووبارە هەوڵ بدەوە.</translation>
    </message>
    <message>
        <source>DL Unverified.</source>
        <translation>ئەم فایلە تەنانەت دوای داگرتنەوەی لەگەڵ وەشانی بڵاوکەرەوە یەک ناگرێتەوە. لێنادرێت؛ دواتر دووبارە هەوڵ بدەوە یان بە بڵاوکەرەوە بڵێ.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>End Exam</source>
        <translation>کۆتاییهێنان بە تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Exam Server Error.</source>
        <translation>› پەیوەندی بە ڕاژەکارەوە نەکرا.</translation>
    </message>
    <message>
        <source>Exam Time Up.</source>
        <translation>› کاتی تاقیکردنەوە تەواو بوو.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› وەڵامی ڕاست: %1 لە %2. کەمترین نمرە بەدەست نەهات.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› وەڵامی ڕاست: %1 لە %2. کەمترین نمرە بەدەست هات.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>› دووبارە بەشداریکردن لە تاقیکردنەوە دوای: %1</translation>
    </message>
    <message>
        <source>Rule Passed</source>
        <translation>دەرچوو</translation>
    </message>
    <message>
        <source>Rule Prerequisite</source>
        <translation>پێویستە بۆ بابەتەکانی دواتر</translation>
    </message>
    <message>
        <source>Rule Mark %1</source>
        <translation>کەمترین ڕێژەی وەڵامی ڕاست: %1%</translation>
    </message>
    <message>
        <source>Rule Time %1</source>
        <translation>ماوەی تاقیکردنەوە: %1</translation>
    </message>
    <message>
        <source>Rule Retake %1</source>
        <translation>دووبارە بەشداریکردن: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n خولەک</numerusform>
            <numerusform>%n خولەک</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Hours</source>
        <translation>
            <numerusform>%n کاتژمێر</numerusform>
            <numerusform>%n کاتژمێر</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Days</source>
        <translation>
            <numerusform>%n ڕۆژ</numerusform>
            <numerusform>%n ڕۆژ</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>ڕێنمایی تۆڕ</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Close APP</source>
        <translation>داخستنی بەرنامەکە</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>بنکەدراوەی بەرنامەکە نەکرایەوە. دڵنیا بەرەوە کە بوخچەی داتاکانی بەرنامەکە بەردەستە و دیسکەکە شوێنی بەتاڵی هەیە، پاشان بەرنامەکە دووبارە بکەرەوە.</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی داگرتن لە %2</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>No courses yet.</source>
        <translation>کتێبخانەکەت بەتاڵە. بۆ دەستپێکردن بوخچەی خولێک زیاد بکە.</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;هیچ فایلێک بۆ لیستی داگرتن زیاد نەکراوە.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;بۆ زیادکردنی فایلێک بۆ لیستی داگرتن، کرتەی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی داگرتن» هەڵبژێرە.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>ڕێنمایی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;داگرتنی خشتەکراو ناچالاکە.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;بۆ چالاککردنی داگرتنی خشتەکراو، کاتی دەستپێک و کۆتایی داگرتن لە ڕێکخستنەکانی بەرنامەکەدا دیاری بکە.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>وەستاندن/داگرتن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>ڕێکخستنەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>ئێستا دابەزێنە</translation>
    </message>
    <message>
        <source>Download Now Tip</source>
        <translation>لیستەکە ئێستا دادەبەزێنرێت، لە دەرەوەی کاتژمێرەکانی دابەزاندنی شەوانە، تا بەتاڵ دەبێت یان ڕادەگیرێت.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>عەرەبی</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خۆکار</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>بەردەوامبوونی لێدان لە دوایین شوێن لە کاتی دەستپێکردنی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>ئامێری دەرچوونی بنەڕەت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچوونی دەنگ</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>بەرنامەکە دەبێت لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>داگرتنی فایلی ئاڵۆزیی کەم</translation>
    </message>
    <message>
        <source>English</source>
        <translation>ئینگلیزی</translation>
    </message>
    <message>
        <source>Farsi</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە کاتژمێر</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Kurdi</source>
        <translation>کوردی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زمانە نوێیەکە دوای دووبارە کردنەوەی بەرنامەکە جێبەجێ دەبێت. دەتەوێت ئێستا بەرنامەکە دووبارە بکەیتەوە؟</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی تاککەناڵ</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>داگرتنی شەوانە</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>کوژاوە</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>وەستاندن و بەردەوامبوونی لێدان لەگەڵ جێهێشتن و گەڕانەوە بۆ پەنجەرەکە</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>پیشاندانی ڤیدیۆ بە کارتی گرافیک</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>ڕێکخستنەوە</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی بنکەدراوەی بەرنامەکە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>ڕێکخستنەوەی بەرنامەکە هەموو خولە تۆمارکراوەکان دەسڕێتەوە، بەڵام فایلەکان ناسڕێتەوە. دڵنیایت لە ڕێکخستنەوەی بەرنامەکە؟</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دووبارە کردنەوە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونەوەرگرتن</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>ڕێنمایی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا کاتژمێر</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Next Item</source>
        <translation>لێدانی بەشی دواتر دوای تەواوبوونی هەر وانەیەک</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Download Whole Course</source>
        <translation>داگرتنی هەموو خولەکە</translation>
    </message>
    <message>
        <source>%1% done</source>
        <translation>%1٪ تەواوبووە</translation>
    </message>
    <message>
        <source>Continue: %1</source>
        <translation>بەردەوامبوون: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی پاشەکەوتکردن</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>هەڵبژاردنی شوێنی نوێ</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیایت کە دەتەوێت %1 بسڕیتەوە؟</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>دڵنیایت کە دەتەوێت فایلەکانی %1 بسڕیتەوە؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی پاشەکەوتکردن</translation>
    </message>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیریی پاکێج</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>لابردن لە لیستی داگرتن</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>شوێنی پێویست لەسەر دیسک بۆ پاشەکەوتکردنی فایلەکە نەبوو.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>The course of this file is no longer in the library.</source>
        <translation>خولی ئەم فایلە ئیتر لە کتێبخانەکەدا نییە.</translation>
    </message>
    <message>
        <source>The server sent nothing more of this file after many tries.</source>
        <translation>ڕاژەکار دوای چەندین هەوڵ هیچی تری ئەم فایلەی نەنارد.</translation>
    </message>
    <message>
        <source>The file does not match the publisher&apos;s copy.</source>
        <translation>ئەم فایلە لەگەڵ وەشانی بڵاوکەرەوە یەک ناگرێتەوە.</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>دادەبەزێنرێت</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>چاوەڕوان</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/وەستاندن</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>شوێنی لێدان</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>لێدەدرێت</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>ڕاگیراوە</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>کپکردن/گەڕاندنەوەی دەنگ</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>بەرزی دەنگ</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version </source>
        <translation>وەشانی </translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان یان شاردنەوەی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>No sound device: playing without sound</source>
        <translation>هیچ ئامێرێکی دەنگ بەردەست نییە: بێ دەنگ پەخش دەکرێت</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Downloaded: plays without the network.</source>
        <translation>داگیراوە: بێ تۆڕ لێدەدرێت.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>تەواوبوو</translation>
    </message>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>دڵنیایت کە دەتەوێت فایلەکانی %1 بسڕیتەوە؟</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Checked: the same as the publisher&apos;s copy.</source>
        <translation>پشکنرا: وەک وەشانی بڵاوکەرەوە.</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>لە کاتی دەستگەیشتن بە بنکەدراوە هەڵەی %1 ڕوویدا. ڕێکخستنەوەی بەرنامەکە لەوانەیە کێشەکە چارەسەر بکات.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە باری پرۆسێسکردن زیاد دەکات و لە ئامێرە پرۆسێسەر لاوازەکاندا لەوانەیە ببێتە هۆی پچڕانی لێدان.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامەکە</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>This course is no longer in the library.</source>
        <translation>ئەم خولە ئیتر لە کتێبخانەکەدا نییە.</translation>
    </message>
</context>
<context>
    <name>PowerInhibit</name>
    <message>
        <source>A lesson is playing</source>
        <translation>وانەیەک لێدەدرێت</translation>
    </message>
    <message>
        <source>A video is playing</source>
        <translation>ڤیدیۆیەک لێدەدرێت</translation>
    </message>
</context>
<context>
    <name>ArchiveImport</name>
    <message>
        <source>The library could not be read: %1</source>
        <translation>کتێبخانەکە نەخوێندرایەوە: %1</translation>
    </message>
</context>
<context>
    <name>CourseArchive</name>
    <message>
        <source>%1 MB are needed and %2 MB are free</source>
        <translation>%1 مێگابایت پێویستە و %2 مێگابایت بەتاڵە</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place</source>
        <translation>%1 ناگوازرێتەوە بۆ شوێنی خۆی</translation>
    </message>
    <message>
        <source>%1 cannot be read as a course archive: %2</source>
        <translation>%1 وەک ئەرشیفی خول ناخوێندرێتەوە: %2</translation>
    </message>
    <message>
        <source>%1 cannot be replaced</source>
        <translation>%1 ناگۆڕدرێت</translation>
    </message>
    <message>
        <source>%1 could not be unpacked into %2: %3</source>
        <translation>%1 لە %2 نەکرایەوە: %3</translation>
    </message>
    <message>
        <source>%1 holds %2 twice.</source>
        <translation>%1 دوو جار %2ی تێدایە.</translation>
    </message>
    <message>
        <source>%1 holds a device or another special file (%2); a course archive holds files and folders only.</source>
        <translation>%1 پەڕگەیەکی ئامێر یان پەڕگەیەکی تایبەتی تری تێدایە (%2)؛ ئەرشیفی خول تەنها پەڕگە و بوخچەی تێدایە.</translation>
    </message>
    <message>
        <source>%1 holds a link (%2); a course archive holds files and folders only.</source>
        <translation>%1 بەستەرێکی تێدایە (%2)؛ ئەرشیفی خول تەنها پەڕگە و بوخچەی تێدایە.</translation>
    </message>
    <message>
        <source>%1 holds an entry that leads out of its package (%2).</source>
        <translation>%1 بڕگەیەکی تێدایە کە بۆ دەرەوەی پاکێجەکەی دەچێت (%2).</translation>
    </message>
    <message>
        <source>%1 holds an entry with an absolute name (%2); the files of a course archive stay inside its package.</source>
        <translation>%1 بڕگەیەکی بە ناوی ڕەها تێدایە (%2)؛ پەڕگەکانی ئەرشیفی خول دەبێت لەناو پاکێجەکەی خۆیدا بمێننەوە.</translation>
    </message>
    <message>
        <source>%1 holds an entry without a name.</source>
        <translation>%1 بڕگەیەکی بێ ناوی تێدایە.</translation>
    </message>
    <message>
        <source>%1 holds more than %2 entries, more than a course package has.</source>
        <translation>%1 زیاتر لە %2 بڕگەی تێدایە، زیاتر لەوەی پاکێجێکی خول هەیەتی.</translation>
    </message>
    <message>
        <source>%1 holds no course.json, so it is not a course package.</source>
        <translation>%1 هیچ course.json ێکی تێدا نییە، کەواتە پاکێجی خول نییە.</translation>
    </message>
    <message>
        <source>%1 unpacks to more than %2 MB, more than a course package holds.</source>
        <translation>%1 دوای کردنەوە لە %2 مێگابایت زیاتر دەبێت، زیاتر لەوەی پاکێجێکی خول هەیەتی.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>فایلی course.json ـی %1 زۆر گەورەترە لەوەی وەسفی خولێک بێت.</translation>
    </message>
    <message>
        <source>the archive changed while it was unpacked</source>
        <translation>ئەرشیفەکە لە کاتی کردنەوەدا گۆڕا</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>بوخچەی %1 دروست ناکرێت</translation>
    </message>
    <message>
        <source>unpacking was stopped</source>
        <translation>کردنەوە ڕاگیرا</translation>
    </message>
</context>
<context>
    <name>PackageOpen</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>LFeedback</name>
    <message>
        <source>Muted</source>
        <translation>بێدەنگ</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>دەنگ %1٪</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>لێدان</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>وەستێنراو</translation>
    </message>
    <message>
        <source>Speed %1</source>
        <translation>خێرایی %1</translation>
    </message>
    <message>
        <source>Forward %1 s, %2</source>
        <translation>%1 چرکە بۆ پێشەوە · %2</translation>
    </message>
    <message>
        <source>Back %1 s, %2</source>
        <translation>%1 چرکە بۆ دواوە · %2</translation>
    </message>
    <message>
        <source>Not downloaded yet</source>
        <translation>هێشتا دانەگیراوە</translation>
    </message>
</context>
<context>
    <name>MKeys</name>
    <message>
        <source>Keys and Mouse</source>
        <translation>کلیلەکان و ماوس</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>تەختەکلیل</translation>
    </message>
    <message>
        <source>Mouse</source>
        <translation>ماوس</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>بۆشایی</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>لێدان یان وەستاندن</translation>
    </message>
    <message>
        <source>10 seconds back or forward</source>
        <translation>10 چرکە بۆ دواوە یان پێشەوە</translation>
    </message>
    <message>
        <source>Previous or next lesson</source>
        <translation>وانەی پێشوو یان دواتر</translation>
    </message>
    <message>
        <source>Volume up or down</source>
        <translation>بەرزکردنەوە یان نزمکردنەوەی دەنگ</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>بێدەنگکردن یان گەڕاندنەوەی دەنگ</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>خاوتر یان خێراتر</translation>
    </message>
    <message>
        <source>To the start or near the end</source>
        <translation>بۆ سەرەتا یان نزیک کۆتایی</translation>
    </message>
    <message>
        <source>Previous or next chapter</source>
        <translation>بەشی پێشوو یان دواتر</translation>
    </message>
    <message>
        <source>To 0% to 90% of the lesson</source>
        <translation>بۆ 0٪ تا 90٪ی وانەکە</translation>
    </message>
    <message>
        <source>Full screen on or off</source>
        <translation>پڕشاشە یان دەرچوون لێی</translation>
    </message>
    <message>
        <source>Leave full screen, close this card</source>
        <translation>دەرچوون لە پڕشاشە، داخستنی ئەم کارتە</translation>
    </message>
    <message>
        <source>To the lists of the side bar</source>
        <translation>چوون بۆ لیستەکانی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>This card</source>
        <translation>ئەم کارتە</translation>
    </message>
    <message>
        <source>Media keys</source>
        <translation>کلیلەکانی میدیا</translation>
    </message>
    <message>
        <source>Play, pause, previous or next lesson, also from other windows</source>
        <translation>لێدان، وەستاندن، وانەی پێشوو یان دواتر، تەنانەت لە پەنجەرەکانی ترەوە</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>دوو کرتە</translation>
    </message>
    <message>
        <source>Middle click</source>
        <translation>کرتەی ناوەڕاست</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>تایەی ماوس</translation>
    </message>
    <message>
        <source>Back and forward buttons</source>
        <translation>دوگمەکانی دواوە و پێشەوە</translation>
    </message>
    <message>
        <source>Drag the picture</source>
        <translation>ڕاکێشانی وێنەکە</translation>
    </message>
    <message>
        <source>Move the window</source>
        <translation>جوڵاندنی پەنجەرەکە</translation>
    </message>
    <message>
        <source>Click on the seek bar</source>
        <translation>کرتە لەسەر شریتی پێشکەوتن</translation>
    </message>
    <message>
        <source>Jump there, within the downloaded part</source>
        <translation>چوون بۆ ئەوێ، لە بەشی داگیراودا</translation>
    </message>
    <message>
        <source>Click on the time</source>
        <translation>کرتە لەسەر کات</translation>
    </message>
    <message>
        <source>Time played or time left</source>
        <translation>کاتی لێدراو یان کاتی ماوە</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>ڤیدیۆ</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>دەنگ</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>دەق</translation>
    </message>
    <message>
        <source>Row Description %1 %2</source>
        <translation>%1، %2</translation>
    </message>
    <message>
        <source>Opens once %1 is passed.</source>
        <translation>دوای دەرچوون لە %1 دەکرێتەوە.</translation>
    </message>
</context>
<context>
    <name>WSegHead</name>
    <message>
        <source>Section</source>
        <translation>بەش</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>خێرایی لێدان</translation>
    </message>
</context>
<context>
    <name>WQuestion</name>
    <message>
        <source>Question %1</source>
        <translation>پرسیاری %1</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Play now</source>
        <translation>ئێستا لێبدرێت</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>دواتر: %1</translation>
    </message>
    <message>
        <source>Starts in %1 s</source>
        <translation>دەست پێدەکات لە %1 چرکەی تردا</translation>
    </message>
</context>
<context>
    <name>WFinished</name>
    <message>
        <source>Finished</source>
        <translation>تەواوبوو</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>پاککردنەوە</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Not taken</source>
        <translation>هێشتا بەشداری نەکراوە</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>دەرنەچوو</translation>
    </message>
    <message>
        <source>Failed, retake in %1</source>
        <translation>دەرنەچوو؛ تاقیکردنەوەی دووبارە دوای %1</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>دەرچوو</translation>
    </message>
    <message>
        <source>%1 d %2</source>
        <translation>%1 ڕۆژ %2</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 لە %2 تەواوبووە</translation>
    </message>
</context>
</TS>
