<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>AboutWidget</name>
    <message>
        <source>Basic</source>
        <translation>基本信息</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>更新日志</translation>
    </message>
</context>
<context>
    <name>AboutBasicWidget</name>
    <message>
        <source>Operating System Information</source>
        <translation>操作系统信息</translation>
    </message>
    <message>
        <source>Operating System Type</source>
        <translation>操作系统类型</translation>
    </message>
    <message>
        <source>Operating system bit version</source>
        <translation>操作系统位数</translation>
    </message>
    <message>
        <source>System Kernel</source>
        <translation>系统内核</translation>
    </message>
    <message>
        <source>Processor architecture</source>
        <translation>处理器架构</translation>
    </message>
    <message>
        <source>Compiler Processor Architecture</source>
        <translation>编译处理器架构</translation>
    </message>
    <message>
        <source>Processor Information</source>
        <translation>处理器信息</translation>
    </message>
    <message>
        <source>Application Binary Interface type</source>
        <translation>应用程序二进制接口类型</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Compiler</source>
        <translation>编译器</translation>
    </message>
    <message>
        <source>Achieve</source>
        <translation>实现</translation>
    </message>
</context>
<context>
    <name>AboutDiscuss</name>
    <message>
        <source>Open the link to join the group chat [ReridaZuzur Official Group]</source>
        <translation>打开链接加入群聊【ReridaZuzur 官方群】</translation>
    </message>
</context>
<context>
    <name>StartWidget</name>
    <message>
        <source>Need help</source>
        <translation>需要帮助</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>User Feedback</source>
        <translation>用户反馈</translation>
    </message>
    <message>
        <source>Phone number</source>
        <translation>手机号码</translation>
    </message>
    <message>
        <source>Feedback content</source>
        <translation>反馈内容</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Failed to submit feedback</source>
        <translation>提交反馈失败</translation>
    </message>
    <message>
        <source>please sign in before sending feedback</source>
        <translation>请先登录再提交反馈</translation>
    </message>
    <message>
        <source>the reply cannot be read</source>
        <translation>无法读取服务器的应答</translation>
    </message>
    <message>
        <source>the service answered with status %1</source>
        <translation>服务器返回状态码 %1</translation>
    </message>
    <message>
        <source>Thank you for your feedback. We will take your comments seriously and respond accordingly. Thanks again</source>
        <translation>感谢您的反馈，我们会认真对待您的意见并及时回复，再次感谢</translation>
    </message>
</context>
</TS>
