<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LoginBySmsWidget</name>
    <message>
        <source>Please input mobile number</source>
        <translation>请输入手机号</translation>
    </message>
    <message>
        <source>Please input verification code</source>
        <translation>请输入验证码</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Get verification code</source>
        <translation>获取验证码</translation>
    </message>
    <message>
        <source>Login by password</source>
        <translation>密码登录</translation>
    </message>
    <message>
        <source>Sign up</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Send sms failed, please try again after a while.</source>
        <translation>短信发送失败，请稍后再试。</translation>
    </message>
    <message>
        <source>The request for a verification code got no answer in time, so it is not known whether the message was sent. Please wait for it on your phone; you can ask for a new code when the countdown ends.</source>
        <translation>获取验证码的请求没有及时得到应答，无法确定短信是否已经发出。请留意手机短信；倒计时结束后可以重新获取验证码。</translation>
    </message>
    <message>
        <source>The connection broke off before the answer to the request for a verification code came, so it is not known whether the message was sent. Please wait for it on your phone; you can ask for a new code when the countdown ends.</source>
        <translation>获取验证码的请求在应答到达前连接中断，无法确定短信是否已经发出。请留意手机短信；倒计时结束后可以重新获取验证码。</translation>
    </message>
    <message>
        <source>Remote request Failed,please check network</source>
        <translation>远程请求失败，请检查网络</translation>
    </message>
    <message>
        <source>Remaining(%1)seconds.</source>
        <translation>剩余(%1)秒.</translation>
    </message>
    <message>
        <source>Logging in...</source>
        <translation>登录中...</translation>
    </message>
</context>
<context>
    <name>LoginWidget</name>
    <message>
        <source>Please input mobile number</source>
        <translation>请输入手机号</translation>
    </message>
    <message>
        <source>Please input password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Remember password</source>
        <translation>记住密码</translation>
    </message>
    <message>
        <source>Sign up</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Logging in...</source>
        <translation>登录中...</translation>
    </message>
    <message>
        <source>Error:</source>
        <translation>错误:</translation>
    </message>
</context>
<context>
    <name>RegWidget</name>
    <message>
        <source>Please input mobile number</source>
        <translation>请输入手机号</translation>
    </message>
    <message>
        <source>Please input password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Please input password again</source>
        <translation>请再次输入密码</translation>
    </message>
    <message>
        <source>Sign up</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Login by password</source>
        <translation>密码登录</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The passwords entered do not match.</source>
        <translation>两次输入的密码不一致。</translation>
    </message>
    <message>
        <source>Registration failed</source>
        <translation>注册失败</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Congratulations!your account has been successfully registered and will be redirected to the login page to sign in</source>
        <translation>恭喜您！账号注册成功，即将转到登录页面登录</translation>
    </message>
    <message>
        <source>Username or password cannot be empty.</source>
        <translation>用户名或密码不能为空.</translation>
    </message>
    <message>
        <source>Data request failed. If you are registered, please log in:</source>
        <translation>数据请求失败。如您已注册，请直接登录:</translation>
    </message>
    <message>
        <source>The registration request timed out and its outcome is unknown: the account may have been created. Please try to log in with this mobile number before registering again.</source>
        <translation>注册请求超时, 结果未知: 账号可能已经创建。请先用此手机号登录, 登录不了再重新注册。</translation>
    </message>
    <message>
        <source>No whole reply to the registration came and its outcome is unknown: the account may have been created. Please try to log in with this mobile number before registering again.</source>
        <translation>注册请求未收到完整的应答, 结果未知: 账号可能已经创建。请先用此手机号登录, 登录不了再重新注册。</translation>
    </message>
    <message>
        <source>The registration sent is on its way and its outcome is unknown: you can register again once its outcome is known.</source>
        <translation>注册请求已发出, 结果未知: 结果明确后才能再次注册。</translation>
    </message>
    <message>
        <source>The registration whose outcome was unknown has been answered: your account was created. Please sign in with this mobile number.</source>
        <translation>结果未知的注册已有应答: 账号已创建, 请用此手机号登录。</translation>
    </message>
</context>
<context>
    <name>RetrievePasswordDialog</name>
    <message>
        <source>Retrieve Password</source>
        <translation>找回密码</translation>
    </message>
    <message>
        <source>The request for a verification code got no whole answer, so it is not known whether the message was sent. Please wait for it on your phone; you can ask for a new code when the countdown ends.</source>
        <translation>获取验证码的请求没有得到完整应答，无法确定短信是否已经发出。请留意手机短信；倒计时结束后可以重新获取验证码。</translation>
    </message>
    <message>
        <source>Mobile</source>
        <translation>手机号</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>验证码</translation>
    </message>
    <message>
        <source>Get Verification Code</source>
        <translation>获取验证码</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Get verification code</source>
        <translation>获取验证码</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The new passwords entered twice do not match</source>
        <translation>两次输入的新密码不一致</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Password successfully changed</source>
        <translation>密码修改成功</translation>
    </message>
    <message>
        <source>Remaining(%1)seconds.</source>
        <translation>剩余(%1)秒.</translation>
    </message>
    <message>
        <source>Send sms failed, please try again after a while.%1</source>
        <translation>短信发送失败，请稍后再试。%1</translation>
    </message>
    <message>
        <source>The SMS verification code cannot be empty！</source>
        <translation>短信验证码不能为空！</translation>
    </message>
    <message>
        <source>The new password cannot be empty!</source>
        <translation>新密码不能为空!</translation>
    </message>
    <message>
        <source>Password change failed:%1</source>
        <translation>密码修改失败:%1</translation>
    </message>
    <message>
        <source>The outcome of the password change is unknown: the service may have changed the password. Sign in with the new password first; change it again only if that fails.</source>
        <translation>密码修改结果未知: 服务可能已经修改了密码。请先用新密码登录, 登录不了再重新修改。</translation>
    </message>
    <message>
        <source>Password change failed (HTTP %1)</source>
        <translation>密码修改失败 (HTTP %1)</translation>
    </message>
</context>
<context>
    <name>StartWidget</name>
    <message>
        <source>Check update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>the version reply has no release notes</source>
        <translation>版本信息缺少更新说明</translation>
    </message>
    <message>
        <source>ZoduruRoze fund client V%1</source>
        <translation>塔梅基金客户端 V%1</translation>
    </message>
    <message>
        <source>Check Version,Remote request Failed:</source>
        <translation>检查版本，远程请求失败:</translation>
    </message>
    <message>
        <source>The current software version is not the latest version!
The latest version is V%1(Internal version number:%2)，
Update Details:
%3
Click to confirm and download......</source>
        <translation>当前软件版本不是最新版本!
最新版本为 V%1(内部版本号:%2)，
更新内容:
%3
点击确定开始下载......</translation>
    </message>
    <message>
        <source>Check Version,Remote request Failed:%1</source>
        <translation>检查版本，远程请求失败:%1</translation>
    </message>
    <message>
        <source>ZoduruRoze - Friendly Reminder:</source>
        <translation>塔梅基金 - 温馨提示:</translation>
    </message>
</context>
</TS>
