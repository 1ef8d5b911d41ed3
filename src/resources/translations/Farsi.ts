<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR" sourcelanguage="en">
<context>
    <name>CourseImport</name>
    <message>
        <source>The course could not be stored: %1</source>
        <translation>دوره ذخیره نشد: %1</translation>
    </message>
    <message>
        <source>The course.json of %1 has no valid course key (lid and cid must be 24 hexadecimal digits each).</source>
        <translation>فایل course.json در %1 کلید معتبری برای دوره ندارد (lid و cid هر کدام باید ۲۴ رقم در مبنای شانزده باشند).</translation>
    </message>
    <message>
        <source>The course.json of %1 holds a text of %2 characters at %3; a name, description or page may have at most %4.</source>
        <translation>فایل course.json در %1 در %3 متنی با %2 نویسه دارد؛ نام، توضیح یا صفحه حداکثر %4 نویسه می‌تواند داشته باشد.</translation>
    </message>
    <message>
        <source>The course.json of %1 holds more than %2 values; a course description may hold at most %2.</source>
        <translation>فایل course.json در %1 بیش از %2 مقدار دارد؛ توصیف یک دوره حداکثر %2 مقدار می‌تواند داشته باشد.</translation>
    </message>
    <message>
        <source>The course.json of %1 lists %2 items; a course may have at most %3.</source>
        <translation>فایل course.json در %1 شامل %2 مورد است؛ یک دوره حداکثر %3 مورد می‌تواند داشته باشد.</translation>
    </message>
    <message>
        <source>The course.json of %1 is damaged: %2.</source>
        <translation>فایل course.json در %1 خراب است: %2.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>فایل course.json در %1 بزرگ‌تر از آن است که توصیف یک دوره باشد.</translation>
    </message>
    <message>
        <source>The course.json of %1 lacks its course description (info must be an object and data a list).</source>
        <translation>فایل course.json در %1 توصیف دوره را ندارد (info باید یک شیء و data یک فهرست باشد).</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>پوشه %1 وجود ندارد.</translation>
    </message>
    <message>
        <source>The folder %1 holds no readable course.json, so it is not a course package.</source>
        <translation>در پوشه %1 فایل course.json خواندنی وجود ندارد، پس این پوشه بسته دوره نیست.</translation>
    </message>
    <message>
        <source>The library could not be read: %1</source>
        <translation>کتابخانه خوانده نشد: %1</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>یک شیء JSON نیست</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دانلود نسخه جدید</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدیدی از برنامه منتشر شده است.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود؛ لطفاً نسخه جدید را دانلود و نصب کنید.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>این فایل هنوز به طور کامل بارگذاری نشده است.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل بارگذاری نشده است یا ناشر آن را از سرور حذف کرده است.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>برای پخش این فایل به نسخه جدیدتری از برنامه نیاز است.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت از فضای درایو %1 را آزاد کنید.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دانلود دوباره</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
    <message>
        <source>DL Stalled.</source>
        <translation>سرورهای دانلود پس از تلاش‌های بسیار چیزی از این فایل نفرستادند. اتصال خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>DL Unverified.</source>
        <translation>این فایل حتی پس از دانلود دوباره با نسخهٔ ناشر یکسان نیست. پخش نمی‌شود؛ بعداً دوباره تلاش کنید یا به ناشر اطلاع دهید.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>Exam Server Error.</source>
        <translation>› ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>Exam Time Up.</source>
        <translation>› زمان آزمون پایان یافت.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>› شرکت مجدد در آزمون پس از: %1</translation>
    </message>
    <message>
        <source>Rule Passed</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Rule Prerequisite</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>Rule Mark %1</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message>
        <source>Rule Time %1</source>
        <translation>مدت آزمون: %1</translation>
    </message>
    <message>
        <source>Rule Retake %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n دقیقه</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Hours</source>
        <translation>
            <numerusform>%n ساعت</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Days</source>
        <translation>
            <numerusform>%n روز</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Close APP</source>
        <translation>بستن برنامه</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>پایگاه داده برنامه باز نشد. مطمئن شوید که پوشه داده‌های برنامه در دسترس است و دیسک فضای خالی دارد، سپس برنامه را دوباره اجرا کنید.</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>خطای %1 هنگام دریافت از %2</translation>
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
        <translation>افزودن دوره</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>No courses yet.</source>
        <translation>کتابخانه شما خالی است. برای شروع، پوشه یک دوره را اضافه کنید.</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;هیچ فایلی به فهرست دانلود اضافه نشده است.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;برای افزودن فایل به فهرست دانلود، روی آن راست‌کلیک کنید و «افزودن به فهرست دانلود» را انتخاب کنید.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دانلود</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;دانلود زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;برای فعال کردن دانلود زمان‌بندی‌شده، ساعت شروع و پایان دانلود را در تنظیمات برنامه تعیین کنید.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>مکث/دانلود</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>همین حالا دانلود شود</translation>
    </message>
    <message>
        <source>Download Now Tip</source>
        <translation>فهرست همین حالا، بیرون از ساعت‌های دانلود شبانه، دانلود می‌شود تا خالی یا متوقف شود.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>عربی</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافر</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامه پخش از آخرین موقعیت هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>دستگاه خروجی پیش‌فرض</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه زمانی باز باشد.</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دانلود فایل با پیچیدگی کم</translation>
    </message>
    <message>
        <source>English</source>
        <translation>انگلیسی</translation>
    </message>
    <message>
        <source>Farsi</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از ساعت</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Kurdi</source>
        <translation>کردی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زبان جدید پس از اجرای دوباره برنامه اعمال می‌شود. آیا می‌خواهید برنامه را اکنون دوباره اجرا کنید؟</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای تک‌کاناله</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دانلود شبانه</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامه پخش با رفتن از پنجره و بازگشت به آن</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با پردازنده گرافیکی</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>بازنشانی</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه داده برنامه</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>بازنشانی برنامه همه دوره‌های ثبت‌شده را حذف می‌کند، اما فایل‌ها را حذف نمی‌کند. آیا از بازنشانی برنامه مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>اجرای دوباره</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا ساعت</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Next Item</source>
        <translation>پخش مورد بعدی پس از پایان هر درس</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Download Whole Course</source>
        <translation>دانلود کل دوره</translation>
    </message>
    <message>
        <source>%1% done</source>
        <translation>%1٪ انجام شده</translation>
    </message>
    <message>
        <source>Continue: %1</source>
        <translation>ادامه: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>با حذف دوره، فایل‌های آن حذف نمی‌شوند. آیا مطمئن هستید که می‌خواهید %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل‌های %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Support Page</source>
        <translation>صفحه پشتیبانی بسته</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف از فهرست دانلود</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیره فایل روی دیسک وجود نداشت.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>The course of this file is no longer in the library.</source>
        <translation>دوره این فایل دیگر در کتابخانه نیست.</translation>
    </message>
    <message>
        <source>The server sent nothing more of this file after many tries.</source>
        <translation>سرور پس از تلاش‌های بسیار چیزی از این فایل نفرستاد.</translation>
    </message>
    <message>
        <source>The file does not match the publisher&apos;s copy.</source>
        <translation>این فایل با نسخهٔ ناشر یکسان نیست.</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>در حال دانلود</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>در انتظار</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>پخش/مکث</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موقعیت پخش</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>در حال پخش</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>متوقف</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>قطع/وصل صدا</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>بلندی صدا</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه در بالا</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام صفحه</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ کردن</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک کردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version </source>
        <translation>نسخه </translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>نمایش یا پنهان کردن نوار کناری</translation>
    </message>
    <message>
        <source>No sound device: playing without sound</source>
        <translation>دستگاه صوتی در دسترس نیست: پخش بدون صدا</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Downloaded: plays without the network.</source>
        <translation>دانلود شده: بدون اینترنت پخش می‌شود.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>تمام‌شده</translation>
    </message>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دانلود</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل‌های %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Checked: the same as the publisher&apos;s copy.</source>
        <translation>بررسی شد: همانند نسخهٔ ناشر.</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>هنگام دسترسی به پایگاه داده خطای %1 رخ داد. بازنشانی برنامه ممکن است مشکل را برطرف کند.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت بالا می‌برد و در دستگاه‌هایی که پردازنده ضعیفی دارند ممکن است باعث قطع و وصل شدن پخش شود.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>This course is no longer in the library.</source>
        <translation>این دوره دیگر در کتابخانه نیست.</translation>
    </message>
</context>
<context>
    <name>PowerInhibit</name>
    <message>
        <source>A lesson is playing</source>
        <translation>درسی در حال پخش است</translation>
    </message>
    <message>
        <source>A video is playing</source>
        <translation>ویدیویی در حال پخش است</translation>
    </message>
</context>
<context>
    <name>ArchiveImport</name>
    <message>
        <source>The library could not be read: %1</source>
        <translation>کتابخانه خوانده نشد: %1</translation>
    </message>
</context>
<context>
    <name>CourseArchive</name>
    <message>
        <source>%1 MB are needed and %2 MB are free</source>
        <translation>%1 مگابایت لازم است و %2 مگابایت آزاد است</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place</source>
        <translation>%1 به جای خود منتقل نمی‌شود</translation>
    </message>
    <message>
        <source>%1 cannot be read as a course archive: %2</source>
        <translation>%1 به‌عنوان بایگانی دوره خوانده نمی‌شود: %2</translation>
    </message>
    <message>
        <source>%1 cannot be replaced</source>
        <translation>%1 جایگزین نمی‌شود</translation>
    </message>
    <message>
        <source>%1 could not be unpacked into %2: %3</source>
        <translation>%1 در %2 باز نشد: %3</translation>
    </message>
    <message>
        <source>%1 holds %2 twice.</source>
        <translation>%1 دو بار %2 را دارد.</translation>
    </message>
    <message>
        <source>%1 holds a device or another special file (%2); a course archive holds files and folders only.</source>
        <translation>%1 یک فایل دستگاه یا فایل ویژهٔ دیگری دارد (%2)؛ بایگانی دوره فقط فایل و پوشه دارد.</translation>
    </message>
    <message>
        <source>%1 holds a link (%2); a course archive holds files and folders only.</source>
        <translation>%1 یک پیوند دارد (%2)؛ بایگانی دوره فقط فایل و پوشه دارد.</translation>
    </message>
    <message>
        <source>%1 holds an entry that leads out of its package (%2).</source>
        <translation>%1 مدخلی دارد که به بیرون از بستهٔ خود می‌رود (%2).</translation>
    </message>
    <message>
        <source>%1 holds an entry with an absolute name (%2); the files of a course archive stay inside its package.</source>
        <translation>%1 مدخلی با نام مطلق دارد (%2)؛ فایل‌های بایگانی دوره باید درون بستهٔ خود بمانند.</translation>
    </message>
    <message>
        <source>%1 holds an entry without a name.</source>
        <translation>%1 مدخلی بی‌نام دارد.</translation>
    </message>
    <message>
        <source>%1 holds more than %2 entries, more than a course package has.</source>
        <translation>%1 بیش از %2 مدخل دارد، بیش از آنچه یک بستهٔ دوره دارد.</translation>
    </message>
    <message>
        <source>%1 holds no course.json, so it is not a course package.</source>
        <translation>در %1 فایل course.json وجود ندارد، پس این بستهٔ دوره نیست.</translation>
    </message>
    <message>
        <source>%1 unpacks to more than %2 MB, more than a course package holds.</source>
        <translation>%1 پس از باز شدن بیش از %2 مگابایت می‌شود، بیش از آنچه یک بستهٔ دوره دارد.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>فایل course.json در %1 بزرگ‌تر از آن است که توصیف یک دوره باشد.</translation>
    </message>
    <message>
        <source>the archive changed while it was unpacked</source>
        <translation>بایگانی هنگام باز شدن تغییر کرد</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>پوشهٔ %1 ساخته نمی‌شود</translation>
    </message>
    <message>
        <source>unpacking was stopped</source>
        <translation>باز کردن متوقف شد</translation>
    </message>
</context>
<context>
    <name>PackageOpen</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>LFeedback</name>
    <message>
        <source>Muted</source>
        <translation>بی‌صدا</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>صدا %1٪</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>در حال پخش</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>مکث</translation>
    </message>
    <message>
        <source>Speed %1</source>
        <translation>سرعت %1</translation>
    </message>
    <message>
        <source>Forward %1 s, %2</source>
        <translation>%1 ثانیه جلو · %2</translation>
    </message>
    <message>
        <source>Back %1 s, %2</source>
        <translation>%1 ثانیه عقب · %2</translation>
    </message>
    <message>
        <source>Not downloaded yet</source>
        <translation>هنوز دانلود نشده است</translation>
    </message>
</context>
<context>
    <name>MKeys</name>
    <message>
        <source>Keys and Mouse</source>
        <translation>کلیدها و ماوس</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>صفحه‌کلید</translation>
    </message>
    <message>
        <source>Mouse</source>
        <translation>ماوس</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>فاصله</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>پخش یا مکث</translation>
    </message>
    <message>
        <source>10 seconds back or forward</source>
        <translation>10 ثانیه عقب یا جلو</translation>
    </message>
    <message>
        <source>Previous or next lesson</source>
        <translation>درس قبلی یا بعدی</translation>
    </message>
    <message>
        <source>Volume up or down</source>
        <translation>بلندتر یا آهسته‌تر کردن صدا</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>قطع یا وصل صدا</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>آهسته‌تر یا تندتر</translation>
    </message>
    <message>
        <source>To the start or near the end</source>
        <translation>به ابتدا یا نزدیک پایان</translation>
    </message>
    <message>
        <source>Previous or next chapter</source>
        <translation>فصل قبلی یا بعدی</translation>
    </message>
    <message>
        <source>To 0% to 90% of the lesson</source>
        <translation>به 0٪ تا 90٪ درس</translation>
    </message>
    <message>
        <source>Full screen on or off</source>
        <translation>تمام صفحه یا خروج از آن</translation>
    </message>
    <message>
        <source>Leave full screen, close this card</source>
        <translation>خروج از تمام صفحه، بستن این کارت</translation>
    </message>
    <message>
        <source>To the lists of the side bar</source>
        <translation>رفتن به فهرست‌های نوار کناری</translation>
    </message>
    <message>
        <source>This card</source>
        <translation>همین کارت</translation>
    </message>
    <message>
        <source>Media keys</source>
        <translation>کلیدهای رسانه</translation>
    </message>
    <message>
        <source>Play, pause, previous or next lesson, also from other windows</source>
        <translation>پخش، مکث، درس قبلی یا بعدی، حتی از پنجره‌های دیگر</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>دوبار کلیک</translation>
    </message>
    <message>
        <source>Middle click</source>
        <translation>کلیک وسط</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>چرخ ماوس</translation>
    </message>
    <message>
        <source>Back and forward buttons</source>
        <translation>دکمه‌های عقب و جلو</translation>
    </message>
    <message>
        <source>Drag the picture</source>
        <translation>کشیدن تصویر</translation>
    </message>
    <message>
        <source>Move the window</source>
        <translation>جابه‌جا کردن پنجره</translation>
    </message>
    <message>
        <source>Click on the seek bar</source>
        <translation>کلیک روی نوار پیشرفت</translation>
    </message>
    <message>
        <source>Jump there, within the downloaded part</source>
        <translation>رفتن به همان‌جا، در بخش دانلودشده</translation>
    </message>
    <message>
        <source>Click on the time</source>
        <translation>کلیک روی زمان</translation>
    </message>
    <message>
        <source>Time played or time left</source>
        <translation>زمان پخش‌شده یا زمان باقی‌مانده</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>ویدیو</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>صوت</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>آزمون</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>متن</translation>
    </message>
    <message>
        <source>Row Description %1 %2</source>
        <translation>%1، %2</translation>
    </message>
    <message>
        <source>Opens once %1 is passed.</source>
        <translation>پس از قبولی در %1 باز می‌شود.</translation>
    </message>
</context>
<context>
    <name>WSegHead</name>
    <message>
        <source>Section</source>
        <translation>بخش</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>سرعت پخش</translation>
    </message>
</context>
<context>
    <name>WQuestion</name>
    <message>
        <source>Question %1</source>
        <translation>سوال %1</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Play now</source>
        <translation>همین حالا پخش شود</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>بعدی: %1</translation>
    </message>
    <message>
        <source>Starts in %1 s</source>
        <translation>شروع تا %1 ثانیهٔ دیگر</translation>
    </message>
</context>
<context>
    <name>WFinished</name>
    <message>
        <source>Finished</source>
        <translation>پایان‌یافته</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>پاک کردن</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Not taken</source>
        <translation>هنوز شرکت نکرده‌اید</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>مردود</translation>
    </message>
    <message>
        <source>Failed, retake in %1</source>
        <translation>مردود؛ آزمون دوباره پس از %1</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>قبول</translation>
    </message>
    <message>
        <source>%1 d %2</source>
        <translation>%1 روز %2</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 از %2 انجام شده</translation>
    </message>
</context>
</TS>
