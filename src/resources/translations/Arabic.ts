<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>CourseImport</name>
    <message>
        <source>The course could not be stored: %1</source>
        <translation>تعذّر حفظ الدورة: %1</translation>
    </message>
    <message>
        <source>The course.json of %1 has no valid course key (lid and cid must be 24 hexadecimal digits each).</source>
        <translation>لا يحتوي ملف course.json في %1 على مفتاح دورة صالح (يجب أن يتكون كل من lid وcid من 24 رقمًا ست عشريًا).</translation>
    </message>
    <message>
        <source>The course.json of %1 holds a text of %2 characters at %3; a name, description or page may have at most %4.</source>
        <translation>يحتوي ملف course.json في %1 على نص من %2 حرفًا في %3؛ لا يجوز أن يتجاوز الاسم أو الوصف أو الصفحة %4 حرفًا.</translation>
    </message>
    <message>
        <source>The course.json of %1 holds more than %2 values; a course description may hold at most %2.</source>
        <translation>يحتوي ملف course.json في %1 على أكثر من %2 قيمة؛ لا يجوز أن يتجاوز وصف الدورة %2 قيمة.</translation>
    </message>
    <message>
        <source>The course.json of %1 lists %2 items; a course may have at most %3.</source>
        <translation>يسرد ملف course.json في %1 عدد %2 عنصرًا؛ لا يجوز أن تتجاوز الدورة %3 عنصرًا.</translation>
    </message>
    <message>
        <source>The course.json of %1 is damaged: %2.</source>
        <translation>ملف course.json في %1 تالف: %2.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>ملف course.json في %1 أكبر من أن يكون وصفًا لدورة.</translation>
    </message>
    <message>
        <source>The course.json of %1 lacks its course description (info must be an object and data a list).</source>
        <translation>يفتقد ملف course.json في %1 وصف الدورة (يجب أن يكون info كائنًا وdata قائمة).</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>المجلد %1 غير موجود.</translation>
    </message>
    <message>
        <source>The folder %1 holds no readable course.json, so it is not a course package.</source>
        <translation>لا يحتوي المجلد %1 على ملف course.json قابل للقراءة، لذا فهو ليس حزمة دورة.</translation>
    </message>
    <message>
        <source>The library could not be read: %1</source>
        <translation>تعذّرت قراءة المكتبة: %1</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>ليس كائن JSON</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App Aduio %1.</source>
        <translation>حدث الخطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب لهذا الجزء بعد.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من البرنامج.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من البرنامج مدعومًا، يرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>لم يتم رفع هذا الملف أو أن الناشر حذفه من الخادم.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>يتطلب تشغيل هذا الملف إصدارًا أحدث من البرنامج.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة بشأن الخطأ</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرّر مساحة لا تقل عن %2 ميغابايت على القرص %1.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الانتقال إلى الاختبار</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
    <message>
        <source>DL Stalled.</source>
        <translation>لم ترسل خوادم التنزيل شيئًا آخر من هذا الملف بعد محاولات عديدة. تحقّق من اتصالك وحاول مرة أخرى.</translation>
    </message>
    <message>
        <source>DL Unverified.</source>
        <translation>هذا الملف لا يطابق نسخة الناشر حتى بعد تنزيله مرة أخرى. لن يُشغَّل؛ حاول لاحقًا أو أبلغ الناشر.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
    <message>
        <source>Start Exam</source>
        <translation>بدء الاختبار</translation>
    </message>
    <message>
        <source>Exam Server Error.</source>
        <translation>› تعذّر الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>Exam Time Up.</source>
        <translation>› انتهى وقت الاختبار.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>› الإجابات الصحيحة: %1 من %2. لم تبلغ الحد الأدنى للنجاح.</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>› الإجابات الصحيحة: %1 من %2. بلغت الحد الأدنى للنجاح.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>› يمكنك إعادة الاختبار بعد: %1</translation>
    </message>
    <message>
        <source>Rule Passed</source>
        <translation>تم اجتيازه</translation>
    </message>
    <message>
        <source>Rule Prerequisite</source>
        <translation>مطلوب للمواد التالية</translation>
    </message>
    <message>
        <source>Rule Mark %1</source>
        <translation>الحد الأدنى للإجابات الصحيحة: %1%</translation>
    </message>
    <message>
        <source>Rule Time %1</source>
        <translation>مدة الاختبار: %1</translation>
    </message>
    <message>
        <source>Rule Retake %1</source>
        <translation>إعادة الاختبار بعد: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقتان</numerusform>
            <numerusform>%n دقائق</numerusform>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Hours</source>
        <translation>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعتان</numerusform>
            <numerusform>%n ساعات</numerusform>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Days</source>
        <translation>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يومان</numerusform>
            <numerusform>%n أيام</numerusform>
            <numerusform>%n يومًا</numerusform>
            <numerusform>%n يوم</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Close APP</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>تعذّر فتح قاعدة بيانات البرنامج. تأكّد من إمكانية الوصول إلى مجلد بيانات البرنامج ومن وجود مساحة فارغة على القرص، ثم أعد تشغيل البرنامج.</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>حدث الخطأ %1 أثناء التنزيل من %2</translation>
    </message>
    <message>
        <source>direction</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>No courses yet.</source>
        <translation>مكتبتك فارغة. أضف مجلد دورة للبدء.</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;لم تتم إضافة أي ملف إلى قائمة التنزيل.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;لإضافة ملف إلى قائمة التنزيل، انقر عليه بزر الفأرة الأيمن واختر «إضافة إلى قائمة التنزيل».&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style=&quot;margin-bottom: 2px&quot;&gt;&lt;b&gt;التنزيل المجدول معطّل.&lt;/b&gt;&lt;/div&gt;&lt;div&gt;لتفعيل التنزيل المجدول، حدّد وقت بدء التنزيل ووقت انتهائه في إعدادات البرنامج.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف مؤقت/تنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>إعادة تعيين الأخطاء</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>نزّل الآن</translation>
    </message>
    <message>
        <source>Download Now Tip</source>
        <translation>تنزيل القائمة الآن، خارج ساعات التنزيل الليلي، حتى تفرغ أو يُوقف التنزيل مؤقتًا.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>التخزين</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل من آخر موضع عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>جهاز الإخراج الافتراضي</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>الإخراج</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى البرنامج مفتوحًا خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>English</source>
        <translation>الإنجليزية</translation>
    </message>
    <message>
        <source>Farsi</source>
        <translation>الفارسية</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من الساعة</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Kurdi</source>
        <translation>الكردية</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>ستُطبَّق اللغة الجديدة بعد إعادة تشغيل البرنامج. هل تريد إعادة تشغيله الآن؟</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسطة</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>الإيقاف المؤقت والاستئناف عند مغادرة النافذة والعودة إليها</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>إعادة الضبط</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة ضبط قاعدة بيانات البرنامج</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>تؤدي إعادة ضبط البرنامج إلى حذف جميع الدورات المسجلة، لكنها لن تحذف الملفات. هل أنت متأكد من إعادة ضبط البرنامج؟</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل العينات</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العينة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>حتى الساعة</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Next Item</source>
        <translation>تشغيل العنصر التالي عند انتهاء الدرس</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Download Whole Course</source>
        <translation>تنزيل الدورة كاملة</translation>
    </message>
    <message>
        <source>%1% done</source>
        <translation>أُنجز %1٪</translation>
    </message>
    <message>
        <source>Continue: %1</source>
        <translation>متابعة: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير موقع التخزين</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختيار موقع جديد</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لن يحذف ملفاتها. هل أنت متأكد من أنك تريد حذف %1؟</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>هل أنت متأكد من أنك تريد حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>عرض موقع التخزين</translation>
    </message>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف من قائمة التنزيل</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>لم تكن على القرص مساحة كافية لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>The course of this file is no longer in the library.</source>
        <translation>لم تعد دورة هذا الملف موجودة في المكتبة.</translation>
    </message>
    <message>
        <source>The server sent nothing more of this file after many tries.</source>
        <translation>لم يرسل الخادم شيئًا آخر من هذا الملف بعد محاولات عديدة.</translation>
    </message>
    <message>
        <source>The file does not match the publisher&apos;s copy.</source>
        <translation>هذا الملف لا يطابق نسخة الناشر.</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>جارٍ التنزيل</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>في الانتظار</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موضع التشغيل</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>قيد التشغيل</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>متوقف مؤقتًا</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم الصوت/إلغاء الكتم</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>مستوى الصوت</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائمًا في المقدمة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>الحجم العادي</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version </source>
        <translation>الإصدار </translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار الشريط الجانبي أو إخفاؤه</translation>
    </message>
    <message>
        <source>No sound device: playing without sound</source>
        <translation>لا يوجد جهاز صوت: التشغيل بدون صوت</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Downloaded: plays without the network.</source>
        <translation>تم التنزيل: يُشغَّل دون الشبكة.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>مكتمل</translation>
    </message>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>هل أنت متأكد من أنك تريد حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Checked: the same as the publisher&apos;s copy.</source>
        <translation>تم التحقق: مطابق لنسخة الناشر.</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث الخطأ %1 أثناء الوصول إلى قاعدة البيانات. قد تؤدي إعادة ضبط البرنامج إلى حل المشكلة.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينتهِ الاختبار بعد.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>تؤدي زيادة سرعة التشغيل إلى زيادة عبء المعالجة بالنسبة نفسها، وقد تسبب تقطع التشغيل في الأجهزة ذات المعالج الضعيف.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>إعادة ضبط البرنامج</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>This course is no longer in the library.</source>
        <translation>لم تعد هذه الدورة موجودة في المكتبة.</translation>
    </message>
</context>
<context>
    <name>PowerInhibit</name>
    <message>
        <source>A lesson is playing</source>
        <translation>يجري تشغيل درس</translation>
    </message>
    <message>
        <source>A video is playing</source>
        <translation>يجري تشغيل فيديو</translation>
    </message>
</context>
<context>
    <name>ArchiveImport</name>
    <message>
        <source>The library could not be read: %1</source>
        <translation>تعذّرت قراءة المكتبة: %1</translation>
    </message>
</context>
<context>
    <name>CourseArchive</name>
    <message>
        <source>%1 MB are needed and %2 MB are free</source>
        <translation>يلزم %1 ميغابايت والمتاح %2 ميغابايت</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place</source>
        <translation>تعذّر نقل %1 إلى مكانه</translation>
    </message>
    <message>
        <source>%1 cannot be read as a course archive: %2</source>
        <translation>تعذّرت قراءة %1 كأرشيف دورة: %2</translation>
    </message>
    <message>
        <source>%1 cannot be replaced</source>
        <translation>تعذّر استبدال %1</translation>
    </message>
    <message>
        <source>%1 could not be unpacked into %2: %3</source>
        <translation>تعذّر فكّ %1 في %2: %3</translation>
    </message>
    <message>
        <source>%1 holds %2 twice.</source>
        <translation>يحتوي %1 على %2 مرتين.</translation>
    </message>
    <message>
        <source>%1 holds a device or another special file (%2); a course archive holds files and folders only.</source>
        <translation>يحتوي %1 على ملف جهاز أو ملف خاص آخر (%2)؛ لا يحتوي أرشيف الدورة إلا على ملفات ومجلدات.</translation>
    </message>
    <message>
        <source>%1 holds a link (%2); a course archive holds files and folders only.</source>
        <translation>يحتوي %1 على رابط (%2)؛ لا يحتوي أرشيف الدورة إلا على ملفات ومجلدات.</translation>
    </message>
    <message>
        <source>%1 holds an entry that leads out of its package (%2).</source>
        <translation>يحتوي %1 على مدخل يقود إلى خارج حزمته (%2).</translation>
    </message>
    <message>
        <source>%1 holds an entry with an absolute name (%2); the files of a course archive stay inside its package.</source>
        <translation>يحتوي %1 على مدخل باسم مطلق (%2)؛ يجب أن تبقى ملفات أرشيف الدورة داخل حزمتها.</translation>
    </message>
    <message>
        <source>%1 holds an entry without a name.</source>
        <translation>يحتوي %1 على مدخل بلا اسم.</translation>
    </message>
    <message>
        <source>%1 holds more than %2 entries, more than a course package has.</source>
        <translation>يحتوي %1 على أكثر من %2 مدخل، أكثر مما تحتويه حزمة دورة.</translation>
    </message>
    <message>
        <source>%1 holds no course.json, so it is not a course package.</source>
        <translation>لا يحتوي %1 على course.json، لذا فهو ليس حزمة دورة.</translation>
    </message>
    <message>
        <source>%1 unpacks to more than %2 MB, more than a course package holds.</source>
        <translation>يصبح %1 بعد فكّه أكثر من %2 ميغابايت، أكثر مما تحتويه حزمة دورة.</translation>
    </message>
    <message>
        <source>The course.json of %1 is too large to be a course description.</source>
        <translation>ملف course.json في %1 أكبر من أن يكون وصفًا لدورة.</translation>
    </message>
    <message>
        <source>the archive changed while it was unpacked</source>
        <translation>تغيّر الأرشيف أثناء فكّه</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>تعذّر إنشاء المجلد %1</translation>
    </message>
    <message>
        <source>unpacking was stopped</source>
        <translation>أُوقف الفكّ</translation>
    </message>
</context>
<context>
    <name>PackageOpen</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>LFeedback</name>
    <message>
        <source>Muted</source>
        <translation>صامت</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>مستوى الصوت %1٪</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Speed %1</source>
        <translation>السرعة %1</translation>
    </message>
    <message>
        <source>Forward %1 s, %2</source>
        <translation>تقديم %1 ث · %2</translation>
    </message>
    <message>
        <source>Back %1 s, %2</source>
        <translation>ترجيع %1 ث · %2</translation>
    </message>
    <message>
        <source>Not downloaded yet</source>
        <translation>لم يُنزَّل بعد</translation>
    </message>
</context>
<context>
    <name>MKeys</name>
    <message>
        <source>Keys and Mouse</source>
        <translation>المفاتيح والفأرة</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>لوحة المفاتيح</translation>
    </message>
    <message>
        <source>Mouse</source>
        <translation>الفأرة</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>مسافة</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>تشغيل أو إيقاف مؤقت</translation>
    </message>
    <message>
        <source>10 seconds back or forward</source>
        <translation>10 ثوانٍ إلى الخلف أو الأمام</translation>
    </message>
    <message>
        <source>Previous or next lesson</source>
        <translation>الدرس السابق أو التالي</translation>
    </message>
    <message>
        <source>Volume up or down</source>
        <translation>رفع الصوت أو خفضه</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>كتم الصوت أو إعادته</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>أبطأ أو أسرع</translation>
    </message>
    <message>
        <source>To the start or near the end</source>
        <translation>إلى البداية أو قرب النهاية</translation>
    </message>
    <message>
        <source>Previous or next chapter</source>
        <translation>الفصل السابق أو التالي</translation>
    </message>
    <message>
        <source>To 0% to 90% of the lesson</source>
        <translation>إلى 0٪ حتى 90٪ من الدرس</translation>
    </message>
    <message>
        <source>Full screen on or off</source>
        <translation>ملء الشاشة أو الخروج منه</translation>
    </message>
    <message>
        <source>Leave full screen, close this card</source>
        <translation>الخروج من ملء الشاشة، إغلاق هذه البطاقة</translation>
    </message>
    <message>
        <source>To the lists of the side bar</source>
        <translation>الانتقال إلى قوائم الشريط الجانبي</translation>
    </message>
    <message>
        <source>This card</source>
        <translation>هذه البطاقة</translation>
    </message>
    <message>
        <source>Media keys</source>
        <translation>مفاتيح الوسائط</translation>
    </message>
    <message>
        <source>Play, pause, previous or next lesson, also from other windows</source>
        <translation>تشغيل، إيقاف مؤقت، الدرس السابق أو التالي، حتى من النوافذ الأخرى</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>نقر مزدوج</translation>
    </message>
    <message>
        <source>Middle click</source>
        <translation>نقر بالزر الأوسط</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>عجلة الفأرة</translation>
    </message>
    <message>
        <source>Back and forward buttons</source>
        <translation>زرّا الرجوع والتقدم</translation>
    </message>
    <message>
        <source>Drag the picture</source>
        <translation>سحب الصورة</translation>
    </message>
    <message>
        <source>Move the window</source>
        <translation>تحريك النافذة</translation>
    </message>
    <message>
        <source>Click on the seek bar</source>
        <translation>النقر على شريط التقدم</translation>
    </message>
    <message>
        <source>Jump there, within the downloaded part</source>
        <translation>الانتقال إلى هناك، ضمن الجزء المنزَّل</translation>
    </message>
    <message>
        <source>Click on the time</source>
        <translation>النقر على الوقت</translation>
    </message>
    <message>
        <source>Time played or time left</source>
        <translation>الوقت المنقضي أو المتبقي</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>فيديو</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>صوت</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>اختبار</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>نص</translation>
    </message>
    <message>
        <source>Row Description %1 %2</source>
        <translation>%1، %2</translation>
    </message>
    <message>
        <source>Opens once %1 is passed.</source>
        <translation>يُفتح بعد النجاح في %1.</translation>
    </message>
</context>
<context>
    <name>WSegHead</name>
    <message>
        <source>Section</source>
        <translation>قسم</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>سرعة التشغيل</translation>
    </message>
</context>
<context>
    <name>WQuestion</name>
    <message>
        <source>Question %1</source>
        <translation>السؤال %1</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Play now</source>
        <translation>شغّل الآن</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %1</translation>
    </message>
    <message>
        <source>Starts in %1 s</source>
        <translation>يبدأ بعد %1 ث</translation>
    </message>
</context>
<context>
    <name>WFinished</name>
    <message>
        <source>Finished</source>
        <translation>المكتملة</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>مسح</translation>
    </message>
</context>
<context>
    <name>WExam</name>
    <message>
        <source>Not taken</source>
        <translation>لم يُؤدَّ بعد</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>راسب</translation>
    </message>
    <message>
        <source>Failed, retake in %1</source>
        <translation>راسب؛ إعادة الاختبار بعد %1</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>ناجح</translation>
    </message>
    <message>
        <source>%1 d %2</source>
        <translation>%1 يوم %2</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>أُنجز %1 من %2</translation>
    </message>
</context>
</TS>
